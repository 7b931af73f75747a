/*
 * Keeps a window's normal rectangle and maximised state in the profile, one section per window
 * code. Restoring takes the rectangle only when all four of its values are usable and a default
 * otherwise; the maximised state is taken either way. Both directions build the section name
 * through Section, so a code's values are read where they were written.
 */
#include "util/window_layout.h"

#include "platform/profile.h"
#include "util/screen_size.h"

#include <climits>

namespace {

QString Section(const QString &code) {
    return QStringLiteral("LAY\\") + code;
}

} // namespace

bool RestoreWindowLayout(WindowLayout &layout, const QString &code) {
    const QString section = Section(code);
    constexpr int kMissing = INT_MIN;
    const int left = ProfileGetInt(section, QStringLiteral("LF"), kMissing);
    const int top = ProfileGetInt(section, QStringLiteral("TO"), kMissing);
    const int width = ProfileGetInt(section, QStringLiteral("WH"), kMissing);
    const int height = ProfileGetInt(section, QStringLiteral("HI"), kMissing);
    layout.maximized = ProfileGetInt(section, QStringLiteral("MX"), 0) != 0;
    // Values no screen has count as not stored: summed into a rectangle they would overflow.
    constexpr int kFar = 1 << 20;
    // Negative positions pass, since a screen may lie left of or above the primary one: -1920 is
    // kept, -1048576 is not.
    auto near = [](int v) { return v != kMissing && v > -kFar && v < kFar; };
    if (near(left) && near(top) && width > 0 && height > 0 && width < kFar && height < kFar) {
        layout.geometry = QRect(left, top, width, height);
        return true;
    }
    layout.geometry =
        code == QLatin1StringView("KEYP") ? QRect(0, 0, 100, 100) : QRect(QPoint(0, 0), ScreenSize);
    return false;
}

void SaveWindowLayout(const WindowLayout &layout, const QString &code) {
    // An empty rectangle would be refused on restoring, so the values stored earlier are left in
    // place.
    if (!layout.geometry.isValid())
        return;
    const QString section = Section(code);
    ProfileWriteInt(section, QStringLiteral("LF"), layout.geometry.left());
    ProfileWriteInt(section, QStringLiteral("TO"), layout.geometry.top());
    ProfileWriteInt(section, QStringLiteral("WH"), layout.geometry.width());
    ProfileWriteInt(section, QStringLiteral("HI"), layout.geometry.height());
    ProfileWriteInt(section, QStringLiteral("MX"), layout.maximized ? 1 : 0);
}
