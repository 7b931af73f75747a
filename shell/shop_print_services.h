// What the shopping lists and the print jobs ask of the program: the shell's implementations, installed
// at start and removed at close.
#pragma once

void InstallShopPrintServices();
void RemoveShopPrintServices();
