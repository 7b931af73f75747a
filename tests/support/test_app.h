// The one application object of a widget test executable: link the `test_app` object library and
// every test of the executable runs inside one QApplication with a private profile file, deleted at
// the end so that the font machinery it loaded is released before the leak check.
#pragma once

class QApplication;

namespace support {

// The application while the tests run.
QApplication *TestApp();

} // namespace support
