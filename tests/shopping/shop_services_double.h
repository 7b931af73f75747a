// The program's side of the shopping lists as a test sets it: each operation runs what the test put
// into it; one that the test left unset fails the test when it is called.
#pragma once

#include "shopping/shop_services.h"

#include <QPrinter>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// Stands in for the program's services during a test by passing most overridden calls to a
// std::function that the test sets. Call does this for the five questions a dialog can ask: it
// runs the function, or records a failure and hands back a fallback so that the code under test
// can go on. EndPrint and StoreOptions need no setup: the first returns its argument, the second
// only counts.
class ShopServicesDouble : public ShopServices {
public:
    std::function<bool(QWidget *, QString &)> choosePart;
    std::function<bool(QWidget *, const QString &, QString &)> chooseRevision;
    std::function<bool(QWidget *, int, bool &, bool &)> confirmPrint;
    std::function<QString(QWidget *, const QString &, const QString &)> chooseFolder;
    std::function<QString(QWidget *, const QString &, const QString &, const QString &)> saveFileName;
    std::function<QPrinter &()> printer;
    int storeCalls = 0;

    bool ChoosePart(QWidget *parent, QString &key) override {
        return Call("ChoosePart", choosePart, false, parent, key);
    }
    bool ChooseRevision(QWidget *parent, const QString &assemblyKey, QString &revision) override {
        // The fallback is true here, unlike the other yes-or-no questions; revision then stays as
        // the caller passed it.
        return Call("ChooseRevision", chooseRevision, true, parent, assemblyKey, revision);
    }
    bool ConfirmPrint(QWidget *parent, int mode, bool &printManufacturer, bool &printInterno) override {
        return Call("ConfirmPrint", confirmPrint, false, parent, mode, printManufacturer, printInterno);
    }
    QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) override {
        return Call("ChooseFolder", chooseFolder, QString(), parent, title, start);
    }
    QString SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &start) override {
        return Call("SaveFileName", saveFileName, QString(), parent, title, filter, start);
    }
    QPrinter &Printer() override {
        if (printer)
            return printer();
        // ADD_FAILURE does not leave the function, so a printer must still be returned.
        ADD_FAILURE() << "Printer called without a test printer";
        return spare;
    }
    bool EndPrint(bool printed) override { return printed; }
    void StoreOptions() override { ++storeCalls; }

private:
    // R is deduced from otherwise, so callers pass QString() to get a QString back.
    template <class F, class R, class... A> R Call(const char *name, const F &f, R otherwise, A &&...args) {
        if (f)
            return f(std::forward<A>(args)...);
        ADD_FAILURE() << name << " called; the test did not expect it";
        return otherwise;
    }
    QPrinter spare;
};
