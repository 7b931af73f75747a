/*
 * Keeps the catalogue's words in constant tables and hands them out as read-only spans. A caller
 * picks a Term from a span and passes it to TermText with a column number to get the text in one
 * language. Nothing changes at run time, so the same index always gives the same words, and
 * reordering or inserting entries changes what an index yields. The literals are decoded as UTF-8,
 * so this source must be saved and compiled as UTF-8.
 */
#include "tools/mkcatalogue/vocabulary.h"

namespace {

// Each entry needs all three strings. One with only two still compiles, but its third pointer is
// null and TermText then gives an empty text. Some words are the same in two languages, such as
// FILTER in English and German or PISTON in English and French, so a text alone doesn't tell its
// language.
const Term kNouns[] = {
    {"BOLT", "VIS", "SCHRAUBE"},
    {"NUT", "ÉCROU", "MUTTER"},
    {"WASHER", "RONDELLE", "SCHEIBE"},
    {"SCREW", "VIS À TÔLE", "BLECHSCHRAUBE"},
    {"PIN", "GOUPILLE", "STIFT"},
    {"SPRING", "RESSORT", "FEDER"},
    {"BEARING", "ROULEMENT", "LAGER"},
    {"SEAL", "JOINT", "DICHTUNG"},
    {"O-RING", "JOINT TORIQUE", "O-RING"},
    {"GASKET", "JOINT PLAT", "FLACHDICHTUNG"},
    {"BUSHING", "BAGUE", "BUCHSE"},
    {"SHAFT", "ARBRE", "WELLE"},
    {"GEAR", "PIGNON", "ZAHNRAD"},
    {"HOSE", "FLEXIBLE", "SCHLAUCH"},
    {"CLAMP", "COLLIER", "SCHELLE"},
    {"BRACKET", "SUPPORT", "HALTER"},
    {"COVER", "COUVERCLE", "DECKEL"},
    {"PLATE", "PLAQUE", "PLATTE"},
    {"FILTER", "FILTRE", "FILTER"},
    {"VALVE", "SOUPAPE", "VENTIL"},
    {"SWITCH", "INTERRUPTEUR", "SCHALTER"},
    {"SENSOR", "CAPTEUR", "SENSOR"},
    {"CABLE", "CÂBLE", "KABEL"},
    {"FUSE", "FUSIBLE", "SICHERUNG"},
    {"RELAY", "RELAIS", "RELAIS"},
    {"LAMP", "LAMPE", "LAMPE"},
    {"PISTON", "PISTON", "KOLBEN"},
    {"RING", "SEGMENT", "RING"},
    {"SLEEVE", "MANCHON", "HÜLSE"},
    {"SPACER", "ENTRETOISE", "DISTANZSTÜCK"},
    {"KEY", "CLAVETTE", "PASSFEDER"},
    {"CIRCLIP", "CIRCLIP", "SICHERUNGSRING"},
    {"FITTING", "RACCORD", "VERSCHRAUBUNG"},
    {"PIPE", "TUYAU", "ROHR"},
    {"BELT", "COURROIE", "RIEMEN"},
    {"PULLEY", "POULIE", "RIEMENSCHEIBE"},
    {"LEVER", "LEVIER", "HEBEL"},
    {"KNOB", "BOUTON", "KNOPF"},
    {"GUARD", "PROTECTION", "SCHUTZ"},
    {"HOUSING", "CARTER", "GEHÄUSE"},
};

// One fixed form per language, with no agreement in gender: a feminine noun such as RONDELLE has
// only DROIT to go with it. With the 40 nouns, the 12 entries allow 480 different pairs.
const Term kQualifiers[] = {
    {"HEX", "HEXAGONAL", "SECHSKANT"},
    {"FLANGED", "À EMBASE", "MIT BUND"},
    {"SELF-LOCKING", "AUTOFREINÉ", "SELBSTSICHERND"},
    {"FRONT", "AVANT", "VORNE"},
    {"REAR", "ARRIÈRE", "HINTEN"},
    {"LEFT", "GAUCHE", "LINKS"},
    {"RIGHT", "DROIT", "RECHTS"},
    {"UPPER", "SUPÉRIEUR", "OBEN"},
    {"LOWER", "INFÉRIEUR", "UNTEN"},
    {"INNER", "INTÉRIEUR", "INNEN"},
    {"OUTER", "EXTÉRIEUR", "AUSSEN"},
    {"REINFORCED", "RENFORCÉ", "VERSTÄRKT"},
};

// Accented letters take two bytes each in these literals, so a byte length overstates the width of
// a name: MÄHDRESCHER has 11 characters but 12 bytes.
const Term kMachines[] = {
    {"TRACTOR", "TRACTEUR", "TRAKTOR"},
    {"COMBINE HARVESTER", "MOISSONNEUSE-BATTEUSE", "MÄHDRESCHER"},
    {"TELESCOPIC HANDLER", "CHARIOT TÉLESCOPIQUE", "TELESKOPLADER"},
    {"WHEEL LOADER", "CHARGEUSE SUR PNEUS", "RADLADER"},
    {"FORAGE HARVESTER", "ENSILEUSE", "FELDHÄCKSLER"},
    {"SPRAYER", "PULVÉRISATEUR", "FELDSPRITZE"},
    {"DIESEL ENGINE", "MOTEUR DIESEL", "DIESELMOTOR"},
    {"MINI EXCAVATOR", "MINI-PELLE", "MINIBAGGER"},
};

// TRANSMISSION is spelled alike in English and French, so equal texts in those two columns are no
// sign of a missing translation.
const Term kGroups[] = {
    {"ENGINE", "MOTEUR", "MOTOR"},
    {"TRANSMISSION", "TRANSMISSION", "GETRIEBE"},
    {"HYDRAULIC SYSTEM", "SYSTÈME HYDRAULIQUE", "HYDRAULIKANLAGE"},
    {"CAB", "CABINE", "KABINE"},
    {"CHASSIS", "CHÂSSIS", "FAHRGESTELL"},
    {"ELECTRICAL SYSTEM", "ÉQUIPEMENT ÉLECTRIQUE", "ELEKTRISCHE ANLAGE"},
    {"FRONT AXLE", "ESSIEU AVANT", "VORDERACHSE"},
    {"REAR AXLE", "PONT ARRIÈRE", "HINTERACHSE"},
    {"COOLING SYSTEM", "REFROIDISSEMENT", "KÜHLANLAGE"},
    {"FUEL SYSTEM", "ALIMENTATION", "KRAFTSTOFFANLAGE"},
    {"STEERING", "DIRECTION", "LENKUNG"},
    {"BRAKES", "FREINS", "BREMSEN"},
};

// Keep new words within Latin-1, as all entries here are. PackedAnsi would turn a letter such as
// œ, or a typographic apostrophe, into a question mark; POMPE D'INJECTION uses the plain ASCII one
// for that reason to hold.
const Term kAssemblies[] = {
    {"CYLINDER HEAD", "CULASSE", "ZYLINDERKOPF"},
    {"OIL PUMP", "POMPE À HUILE", "ÖLPUMPE"},
    {"WATER PUMP", "POMPE À EAU", "WASSERPUMPE"},
    {"STARTER MOTOR", "DÉMARREUR", "ANLASSER"},
    {"ALTERNATOR", "ALTERNATEUR", "LICHTMASCHINE"},
    {"INJECTION PUMP", "POMPE D'INJECTION", "EINSPRITZPUMPE"},
    {"CLUTCH", "EMBRAYAGE", "KUPPLUNG"},
    {"BRAKE VALVE", "VALVE DE FREIN", "BREMSVENTIL"},
    {"CONTROL VALVE", "DISTRIBUTEUR", "STEUERVENTIL"},
    {"LIFT CYLINDER", "VÉRIN DE LEVAGE", "HUBZYLINDER"},
    {"GEAR PUMP", "POMPE À ENGRENAGES", "ZAHNRADPUMPE"},
    {"DIFFERENTIAL", "DIFFÉRENTIEL", "DIFFERENTIAL"},
    {"FINAL DRIVE", "RÉDUCTION FINALE", "ENDANTRIEB"},
    {"RADIATOR", "RADIATEUR", "KÜHLER"},
    {"FUEL TANK", "RÉSERVOIR", "KRAFTSTOFFTANK"},
    {"SEAT", "SIÈGE", "SITZ"},
    {"DOOR", "PORTE", "TÜR"},
    {"WIRING HARNESS", "FAISCEAU", "KABELBAUM"},
    {"INSTRUMENT PANEL", "TABLEAU DE BORD", "ARMATURENBRETT"},
    {"STEERING COLUMN", "COLONNE DE DIRECTION", "LENKSÄULE"},
    {"TURBOCHARGER", "TURBOCOMPRESSEUR", "TURBOLADER"},
    {"CRANKSHAFT", "VILEBREQUIN", "KURBELWELLE"},
    {"PTO SHAFT", "PRISE DE FORCE", "ZAPFWELLE"},
    {"HITCH", "ATTELAGE", "ANHÄNGEVORRICHTUNG"},
};

// Upper case like the names above, while the remarks and part texts below are written as
// sentences.
const Term kLineTexts[] = {
    {"NOT SOLD SEPARATELY", "NON VENDU SÉPARÉMENT", "NICHT EINZELN LIEFERBAR"},
    {"SEE REPAIR KIT", "VOIR KIT DE RÉPARATION", "SIEHE REPARATURSATZ"},
    {"ORDER BY LENGTH", "COMMANDER À LA LONGUEUR", "NACH LÄNGE BESTELLEN"},
    {"USE LOCTITE 243", "UTILISER LOCTITE 243", "LOCTITE 243 VERWENDEN"},
    {"TIGHTENING TORQUE 25 NM", "COUPLE DE SERRAGE 25 NM", "ANZUGSMOMENT 25 NM"},
};

// PackRemarks cuts each text at 300 bytes; the longest here, the French one about the old part,
// has 42 characters. The first English remark also stands literally in the RTF of PartMemo, so a
// change here doesn't reach that copy.
const Term kGlobalRemarks[] = {
    {"Use genuine parts only", "Utiliser uniquement des pièces d'origine", "Nur Originalteile verwenden"},
    {"Replace in pairs", "Remplacer par paire", "Paarweise ersetzen"},
    {"Supplied with seals", "Livré avec joints", "Mit Dichtungen geliefert"},
    {"Check part number on the old part", "Vérifier la référence sur l'ancienne pièce",
     "Teilenummer am alten Teil prüfen"},
    {"Obsolete - see cross reference", "Périmé - voir la référence croisée", "Entfällt - siehe Querverweis"},
};

// The order of the strings matters as much as here as in the other tables: a remark's texts are
// told apart by position alone once packed.
const Term kLocalRemarks[] = {
    {"Only with air conditioning", "Uniquement avec climatisation", "Nur mit Klimaanlage"},
    {"Export version", "Version export", "Exportausführung"},
    {"Cold climate option", "Option grand froid", "Kältepaket"},
    {"Up to the change of model year", "Jusqu'au changement d'année modèle", "Bis Modelljahreswechsel"},
};

// Whole sentences, with the decimal sign of each language: 2.5 l in English, 2,5 l in French and
// German. In the RTF form of a memo their accented letters are escaped, so über becomes \'fcber.
const Term kPartTexts[] = {
    {"Tighten the bolts crosswise in three steps.", "Serrer les vis en croix en trois passes.",
     "Schrauben über Kreuz in drei Stufen anziehen."},
    {"Fill with 2.5 l of gear oil after fitting.", "Remplir de 2,5 l d'huile de boîte après le montage.",
     "Nach dem Einbau 2,5 l Getriebeöl einfüllen."},
    {"Check the clearance before final assembly.", "Contrôler le jeu avant le montage définitif.",
     "Spiel vor dem Endmontage prüfen."},
    {"Grease the lips of the seal before fitting.", "Graisser les lèvres du joint avant le montage.",
     "Dichtlippen vor dem Einbau fetten."},
};

} // namespace

// The span takes its length from the array, so a new entry needs no change here. The tables live
// as long as the program, so a caller may keep the span or a reference into it. The same holds for
// the functions that follow.
std::span<const Term> PartNouns() {
    return kNouns;
}
std::span<const Term> PartQualifiers() {
    return kQualifiers;
}
std::span<const Term> MachineNames() {
    return kMachines;
}
std::span<const Term> GroupNames() {
    return kGroups;
}
std::span<const Term> AssemblyNames() {
    return kAssemblies;
}
std::span<const Term> LineTexts() {
    return kLineTexts;
}
std::span<const Term> GlobalRemarks() {
    return kGlobalRemarks;
}
std::span<const Term> LocalRemarks() {
    return kLocalRemarks;
}
std::span<const Term> PartTexts() {
    return kPartTexts;
}

// The language is a column index from 0 to 2, not one of the dictionary's language numbers, which
// may be as high as 99. The index isn't checked: 3 would read past the array, and a negative value
// becomes a huge one in the cast. Each call decodes the literal into a new string.
QString TermText(const Term &term, int language) {
    return QString::fromUtf8(term[std::size_t(language)]);
}
