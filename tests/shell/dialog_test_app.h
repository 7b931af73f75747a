// One QApplication for the dialog tests of an executable, deleted at the end so that the font
// machinery it loaded is released before the leak check.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

namespace dialog_test {
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "dialog_test";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_app = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication *m_app = nullptr;
};

[[maybe_unused]] inline ::testing::Environment *const kAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);
} // namespace dialog_test
