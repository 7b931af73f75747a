// Menu descriptions a test writes, installed for the life of the object.
#pragma once

#include "shell/view_customization.h"
#include "util/services.h"

#include <functional>

class ScriptedMenuResources : public MenuResources {
public:
    explicit ScriptedMenuResources(std::function<bool(int, MenuResource &)> read) : read(std::move(read)) {}
    bool ReadMenu(int menuId, MenuResource &menu) override { return read(menuId, menu); }
    std::function<bool(int, MenuResource &)> read;

private:
    ScopedService<MenuResources> installed{this};
};
