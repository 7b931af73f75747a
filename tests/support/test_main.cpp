// The main function of every test program. A program holds the tests of one folder; CTest runs it once
// per source file, naming the file in PELMORA_TEST_SOURCE, and only that file's tests run (with any
// --gtest_filter given as well). Without the variable every test of the program runs. Every SQLite
// connection the program opens reads unordered rows backwards (tests/support/sqlite_order.h).
#include "tests/support/sqlite_order.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Leaks inside system libraries that outlive the process (font set-up in fontconfig, the PDF library's and
// the kinetic scroller's global objects), for runs without tests/lsan.supp (ctest does not always pass
// it). One definition for every test program: a test source must not define its own.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Pdf\nleak:QScroller::grabGesture\n";
}

// The program's sources, a generated list ending in nullptr (cmake/PelmoraHelpers.cmake).
extern const char *const kPelmoraTestSources[];

namespace {

std::string_view BaseName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// GoogleTest's own pattern rules: '*' any text, '?' one character, patterns split by ':'.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchesAny(std::string_view name, std::string_view patterns) {
    while (true) {
        const size_t colon = patterns.find(':');
        if (MatchesPattern(name, patterns.substr(0, colon)))
            return true;
        if (colon == std::string_view::npos)
            return false;
        patterns.remove_prefix(colon + 1);
    }
}

// "POSITIVE-NEGATIVE", as --gtest_filter reads it.
bool MatchesFilter(std::string_view name, std::string_view filter) {
    const size_t dash = filter.find('-');
    const std::string_view positive = dash == std::string_view::npos ? filter : filter.substr(0, dash);
    if (!positive.empty() && !MatchesAny(name, positive))
        return false;
    return dash == std::string_view::npos || !MatchesAny(name, filter.substr(dash + 1));
}

bool IsProgramSource(std::string_view file) {
    for (const char *const *s = kPelmoraTestSources; *s; ++s)
        if (file == *s)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv) {
    support::ReverseUnorderedReads();
    ::testing::InitGoogleTest(&argc, argv);
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();

    // In a program of several sources, a test written in a header would belong to no source and so run
    // under no CTest entry. (A program of one source runs every test it has.)
    const bool severalSources = kPelmoraTestSources[0] && kPelmoraTestSources[1];
    bool strays = false;
    for (int i = 0; severalSources && i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(j);
            if (!IsProgramSource(BaseName(test.file()))) {
                std::fprintf(stderr, "%s.%s is written in %s, not in a source of this program\n",
                             test.test_suite_name(), test.name(), test.file());
                strays = true;
            }
        }
    }
    if (strays)
        return 1;

    const char *source = std::getenv("PELMORA_TEST_SOURCE");
    if (source && *source) {
        const std::string given = GTEST_FLAG_GET(filter);
        std::string filter;
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                const ::testing::TestInfo &test = *suite.GetTestInfo(j);
                const std::string name = std::string(test.test_suite_name()) + '.' + test.name();
                if (BaseName(test.file()) != source || !MatchesFilter(name, given))
                    continue;
                if (!filter.empty())
                    filter += ':';
                filter += name;
            }
        }
        if (filter.empty()) {
            std::fprintf(stderr, "no test of %s in this program matches the filter \"%s\"\n", source,
                         given.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
