// Words of the generated catalogue in its three data languages (English, French, German).
#pragma once

#include <QString>
#include <array>
#include <span>

using Term = std::array<const char *, 3>; // UTF-8, one per language

std::span<const Term> PartNouns();
std::span<const Term> PartQualifiers();
std::span<const Term> MachineNames();  // top-level assemblies
std::span<const Term> GroupNames();    // main groups under a machine
std::span<const Term> AssemblyNames(); // sub-assemblies
std::span<const Term> LineTexts();     // text lines of a parts list
std::span<const Term> GlobalRemarks();
std::span<const Term> LocalRemarks();
std::span<const Term> PartTexts(); // long texts of parts

QString TermText(const Term &term, int language);
