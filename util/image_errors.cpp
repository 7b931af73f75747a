/*
 * Turns error codes into string-table texts, shows a whole error stack as one warning box and,
 * separately, converts a stored image resolution to dots per inch. Codes and texts are tied by
 * position alone: the index of a code in the array is added to the first text number.
 */
#include "util/image_errors.h"

#include "platform/message_box.h"
#include "util/load_text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// Inserting, removing or sorting an entry shifts the text of each code after it. The 193 positions
// take texts 5400 to 5592, which stay below the unknown text 5600.
const std::array<int, 193> ImageGearErrorCodes = {
    1,    100,  200,  300,  350,  400,  500,  600,  700,  800,  900,  1000, 1003, 1004, 1005, 1007, 1008,
    1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 2000, 2001, 2002, 2005, 2006, 2007, 2010, 2030, 2031,
    2032, 2033, 2034, 2035, 2040, 2041, 2050, 2051, 2052, 2060, 2061, 2070, 2071, 2072, 2073, 2080, 2090,
    2100, 2110, 2111, 2112, 2113, 2390, 2391, 2392, 2393, 2394, 2395, 2396, 2397, 2398, 2399, 2400, 2401,
    2402, 2403, 2410, 2411, 2412, 2432, 2433, 2434, 2435, 2450, 2451, 2452, 2453, 2454, 2455, 2456, 2457,
    2458, 2459, 2460, 2461, 2462, 2463, 2464, 2465, 2466, 2467, 2468, 2469, 2470, 2471, 2472, 2473, 2474,
    2475, 2476, 2477, 2478, 2479, 2480, 2500, 2510, 3000, 3010, 3020, 3030, 3040, 3050, 3060, 3070, 3090,
    3100, 3101, 3110, 3120, 3130, 3140, 3150, 3160, 3170, 3180, 3190, 3200, 3210, 3220, 3300, 3310, 3320,
    3330, 3340, 3350, 3360, 3370, 3380, 3390, 3400, 3410, 3440, 3441, 3442, 3443, 3600, 3601, 3602, 3603,
    3604, 4000, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011, 4012, 4013, 4014, 4015,
    4016, 4017, 4018, 4019, 4020, 4021, 4022, 4023, 4024, 4025, 4026, 4027, 4028, 4029, 4030, 4031, 6000,
    6010, 6020, 6030, 7000, 7010, 7020,
};

namespace {

constexpr int kFirstText = 5400;
constexpr int kUnknownText = 5600;
constexpr int kCaptionText = 5601;
constexpr int kImportAgainCode = 2480;
constexpr int kMaxEntryLength = 80;
constexpr int kDefaultDpi = 150;

// INT_MIN has no positive int counterpart, so std::abs would overflow. It becomes 0, which is not
// in the table and so gets the unknown text.
int Positive(int code) {
    return code == INT_MIN ? 0 : std::abs(code);
}

// Per-centimetre to per-inch, rounded.
long long PerInch(long long perCentimetre) {
    // An inch is 2.54 cm, and the 50 rounds the division: 118 gives 30022 / 100 = 300.
    return (perCentimetre * 254 + 50) / 100;
}

} // namespace

QString ImageGearErrorText(int code) {
    const auto it = std::find(ImageGearErrorCodes.begin(), ImageGearErrorCodes.end(), Positive(code));
    if (it == ImageGearErrorCodes.end())
        return LoadText(kUnknownText);
    // Code -300 is looked up as 300, found at position 3, and gives text 5403.
    return LoadText(kFirstText + int(it - ImageGearErrorCodes.begin()));
}

void ReportImageGearErrors(const QList<int> &codes) {
    // Only the last code is tested; a 2480 earlier in the stack is still listed.
    if (codes.isEmpty() || Positive(codes.last()) == kImportAgainCode)
        return;
    QString message;
    for (const int code : codes)
        message += ImageGearErrorText(code).left(kMaxEntryLength) + QLatin1Char('\n');
    ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, LoadText(kCaptionText));
}

int GetImageResolution(int numerator, int denominator, int unitCode) {
    if (denominator == 0)
        return kDefaultDpi;
    // Widened first, because INT_MIN / -1 and the factors below can overflow an int.
    long long value = static_cast<long long>(numerator) / denominator;
    switch (unitCode) {
    case 1:
        return kDefaultDpi;
    case 2:
        value = PerInch(value);
        break;
    case 4:
        value = PerInch(value * 100);
        break;
    case 5:
        value /= 10;
        break;
    case 6:
        value = PerInch(value * 10);
        break;
    default:
        break;
    }
    return value <= 0 || value > 5000 ? kDefaultDpi : static_cast<int>(value);
}
