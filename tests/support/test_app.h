// The one application object of a widget test executable: link the `test_app` object library and
// every test of the executable runs inside one QApplication with a private profile file, deleted at
// the end so that the font machinery it loaded is released before the leak check.
#pragma once

#include <functional>

class QApplication;

namespace support {

// The application while the tests run.
QApplication *TestApp();

// Runs events until `done` holds or `ms` milliseconds have passed; whether it holds. Sleeps while no
// event comes instead of asking again and again, so that a wait of seconds costs no processor time.
bool WaitUntil(const std::function<bool()> &done, int ms = 30000);

// Runs events for `ms` milliseconds, sleeping between them.
void RunEventsFor(int ms);

} // namespace support
