// The library's string class and path helpers: names, linkages and font paths run through them.
#include "dgn/misc_paths.h"
#include "dgn/misc_stg.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace dgn;

namespace {

using Stg = std::unique_ptr<IStg>;

// The order of the checks matters: PtrAt(0) is null only until GetText has been called. Reading
// index 3 of an empty string gives 0.
TEST(Stg, EmptyStringHasATextAndNoLength) {
    Stg s(IStg::Make());
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_EQ(s->PtrAt(0), nullptr);
    EXPECT_EQ(s->GetLength(), 0u);
    EXPECT_STREQ(s->GetText(), "");
    EXPECT_NE(s->PtrAt(0), nullptr); // GetText gave it a buffer
    EXPECT_EQ(s->GetAt(3), 0);
}

// With a step of 20, a request for 45 is rounded up to 60. A step of 0 gives exactly what was
// asked. A refused request leaves the capacity as it was.
TEST(Stg, ReserveGrowsInSteps) {
    Stg stepped(IStg::Make(20u)), exact(IStg::Make(0u));
    ASSERT_TRUE(stepped->Reserve(45));
    EXPECT_EQ(stepped->GetCapacity(), 60u);
    ASSERT_TRUE(exact->Reserve(45));
    EXPECT_EQ(exact->GetCapacity(), 45u);
    EXPECT_FALSE(exact->Reserve(0xFFFFFFF0u));
    EXPECT_EQ(exact->GetCapacity(), 45u);
}

// One edit and the text it must leave. The edit is a plain function pointer, so the lambdas in the
// table cannot capture anything and must make their own second strings.
struct EditCase {
    const char *name;
    const char *start;
    std::string (*edit)(IStg *);
    const char *want;
};

// Returns a copy, which the table relies on: in the Mid, Concat and Clone cases the string object
// is a temporary, destroyed before the comparison.
std::string Text(IStg *s) {
    return s->GetText();
}

class StgEdit : public testing::TestWithParam<EditCase> {};

TEST_P(StgEdit, Gives) {
    Stg s(IStg::Make(GetParam().start));
    EXPECT_EQ(GetParam().edit(s.get()), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StgEdit,
    testing::Values(EditCase{"InsertInside", "abc",
                             [](IStg *s) {
                                 // The arguments are text, index and count.
                                 s->Insert("XYZ", 1, 3);
                                 return Text(s);
                             },
                             "aXYZbc"},
                    EditCase{"InsertPastEnd", "abc",
                             [](IStg *s) {
                                 // Index 99 lies past the 3 characters, so the text goes to the
                                 // end instead of being refused.
                                 s->Insert("XYZ", 99, 3);
                                 return Text(s);
                             },
                             "abcXYZ"},
                    EditCase{"InsertWholeText", "abc",
                             [](IStg *s) {
                                 // A count of 0 means the whole text up to its terminator, not
                                 // nothing.
                                 s->Insert("XYZ", 0, 0);
                                 return Text(s);
                             },
                             "XYZabc"},
                    EditCase{"InsertPart", "abc",
                             [](IStg *s) {
                                 // Index -1 stands for the end, and the count of 2 leaves out the
                                 // Z.
                                 s->Insert("XYZ", -1, 2);
                                 return Text(s);
                             },
                             "abcXY"},
                    EditCase{"InsertOwnText", "abc",
                             [](IStg *s) {
                                 // The source is the string's own buffer, which the insertion
                                 // itself changes. The result must be built from the old text: a,
                                 // then abc, then bc.
                                 s->Insert(s->GetText(), 1, 0);
                                 return Text(s);
                             },
                             "aabcbc"},
                    // Counted bytes with no terminator after them: exactly the count is read.
                    EditCase{"InsertCountedBytes", "abc",
                             [](IStg *s) {
                                 // The heap block is exactly as long as the count, so reading one
                                 // byte more would leave it, which a memory checker can report.
                                 auto bytes = std::make_unique<char[]>(3);
                                 std::memcpy(bytes.get(), "XYZ", 3);
                                 s->Insert(bytes.get(), 1, 3);
                                 return Text(s);
                             },
                             "aXYZbc"},
                    EditCase{"AppendCountedBytes", "abc",
                             [](IStg *s) {
                                 auto bytes = std::make_unique<char[]>(4);
                                 std::memcpy(bytes.get(), "XYZW", 4);
                                 // More bytes follow the first two, so this append must stop by
                                 // count. The next one ends exactly at the end of the block.
                                 s->Append(bytes.get(), 2);
                                 s->Append(bytes.get() + 2, 2);
                                 return Text(s);
                             },
                             "abcXYZW"},
                    EditCase{"InsertStgCountPastItsLength", "abc",
                             [](IStg *s) {
                                 Stg o(IStg::Make("XY"));
                                 // The count of 50 is cut to the 2 characters the other string
                                 // has.
                                 s->InsertStg(o.get(), 1, 50);
                                 return Text(s);
                             },
                             "aXYbc"},
                    EditCase{"AssignOwnTail", "abcdef",
                             [](IStg *s) {
                                 // Source and target overlap in one buffer: the text from index 2
                                 // on has to move to the front intact.
                                 s->Assign(s->PtrAt(2));
                                 return Text(s);
                             },
                             "cdef"},
                    EditCase{"DeleteToEnd", "abcdef",
                             [](IStg *s) {
                                 // From index 1 only 5 characters remain, so a count of 99 deletes
                                 // just those.
                                 s->Delete(1, 99);
                                 return Text(s);
                             },
                             "a"},
                    EditCase{"DeletePastEnd", "abcdef",
                             [](IStg *s) {
                                 // A start beyond the 6 characters deletes nothing.
                                 s->Delete(9, 1);
                                 return Text(s);
                             },
                             "abcdef"},
                    EditCase{"MidCut", "abcdef", [](IStg *s) { return Text(Stg(s->Mid(2, 10)).get()); },
                             "cdef"},
                    EditCase{"MidAtEnd", "abcdef", [](IStg *s) { return Text(Stg(s->Mid(6, 1)).get()); }, ""},
                    EditCase{"Concat", "ab",
                             [](IStg *s) {
                                 Stg o(IStg::Make("cd"));
                                 // Concat hands back a new string that the caller must delete,
                                 // hence the wrapper.
                                 return Text(Stg(s->Concat(o.get())).get());
                             },
                             "abcd"},
                    EditCase{"AddStg", "ab",
                             [](IStg *s) {
                                 Stg o(IStg::Make("cd"));
                                 // The result is not wrapped as Concat's is, so the caller takes
                                 // no ownership of it.
                                 return Text(s->AddStg(o.get()));
                             },
                             "abcd"},
                    EditCase{"AssignNull", "ab",
                             [](IStg *s) {
                                 // Null is accepted here and empties the string.
                                 s->Assign(nullptr);
                                 return Text(s);
                             },
                             ""},
                    EditCase{"Clone", "ab", [](IStg *s) { return Text(Stg(s->Clone()).get()); }, "ab"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Stg, FindAndCompare) {
    Stg s(IStg::Make("abcdef")), upper(IStg::Make("ABCDEF")), empty(IStg::Make());
    EXPECT_EQ(s->FindNoCase(0, -1, "CDE"), 2);
    // The match would cover indexes 2 to 4, and the limit of 3 cuts it off. A limit of -1 searches
    // to the end.
    EXPECT_EQ(s->FindNoCase(0, 3, "CDE"), -1);
    EXPECT_EQ(s->FindNoCase(3, -1, "f"), 5);
    EXPECT_EQ(empty->FindNoCase(0, -1, "a"), -1);
    EXPECT_TRUE(s->EqualsNoCase(upper.get()));
    EXPECT_FALSE(s->NotEqualsNoCase(upper.get()));
    // CompareStg heeds case, unlike the two calls above it.
    EXPECT_NE(s->CompareStg(upper.get()), 0);
    EXPECT_GT(s->Compare("abc"), 0);
    // Null counts as an empty string: equal to an empty one and less than one with text.
    EXPECT_EQ(empty->Compare(nullptr), 0);
    EXPECT_EQ(empty->Compare("a"), -1);
    EXPECT_EQ(s->Compare(nullptr), 1);
    Stg b(IStg::Make("B"));
    // Only a comparison without case puts abcdef before B, since the byte for B is smaller than
    // the one for a.
    EXPECT_TRUE(s->LessNoCase(b.get()));
    EXPECT_TRUE(b->GreaterEqualNoCase(s.get()));
    char buffer[16];
    EXPECT_EQ(s->CopyTo(buffer), 6u);
    EXPECT_STREQ(buffer, "abcdef");
    // The copy of an empty string must still write the terminator, or the buffer would keep
    // abcdef.
    EXPECT_EQ(empty->CopyTo(buffer), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST(Stg, SaveAndLoadTheWholeFile) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/name.txt").toStdString();
    Stg s(IStg::Make("line one\nline two")), back(IStg::Make("unchanged"));
    ASSERT_TRUE(s->Save(path.c_str()));
    ASSERT_TRUE(back->Load(path.c_str()));
    EXPECT_STREQ(back->GetText(), "line one\nline two");
    // A failed Load must leave the earlier text in place, so the same text is checked again after
    // it.
    EXPECT_FALSE(back->Load((dir.path() + "/missing").toStdString().c_str()));
    EXPECT_STREQ(back->GetText(), "line one\nline two");
}

// The find functions take a writable path and return a pointer into it. The rest field is the text
// from that pointer on.
struct PathCase {
    const char *name;
    const char *path;
    char *(*find)(char *);
    const char *rest;
};

class PathParts : public testing::TestWithParam<PathCase> {};

TEST_P(PathParts, PointsAt) {
    char buffer[64];
    // TruncateToPath cuts its argument, so each case works on a copy. A new path in the table has
    // to fit 64 bytes with its terminator.
    std::strcpy(buffer, GetParam().path);
    EXPECT_STREQ(GetParam().find(buffer), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(Table, PathParts,
                         testing::Values(PathCase{"NameAfterDrive", "D:name", FindNameInPath, "name"},
                                         PathCase{"NameAfterSlash", "a/b\\c.dgn", FindNameInPath, "c.dgn"},
                                         PathCase{"NoSeparator", "plain", FindNameInPath, "plain"},
                                         PathCase{"DotInFolderOnly", "D:\\dir.x\\file", FindFileType, ""},
                                         PathCase{"LastDot", "file.tar.gz", FindFileType, ".gz"},
                                         PathCase{"Truncate", "a/b/c.dgn", TruncateToPath, "a/b/"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Paths, CopyAppendAndReplace) {
    char buffer[64] = "fonts/old.shx";
    // The returned pointer is to the new name inside the buffer, and the folder before it is kept.
    EXPECT_STREQ(ReplaceNameInPath(buffer, "new.shx"), "new.shx");
    EXPECT_STREQ(buffer, "fonts/new.shx");
    // CopyString returns the address of the terminator, while AppendString below returns the start
    // of the part it added.
    char *end = CopyString(buffer, "abc");
    EXPECT_EQ(end, buffer + 3);
    EXPECT_STREQ(AppendString(buffer, "def"), "def");
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(FindEndOfString(buffer), buffer + 6);
    EXPECT_TRUE(IsStringEmpty(""));
    EXPECT_TRUE(IsStringEmpty(nullptr));
}

TEST(Paths, FullNamesFitTheBuffer) {
    char out[MaxPathLength];
    const char *name = GetFullFileName(out, "sub/file.dgn");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "file.dgn");
    EXPECT_EQ(out[0], '/');
    // 400 characters are more than a full name may have. The buffer still holds the previous
    // result here, so the empty text shows that a failure clears it.
    const std::string tooLong(400, 'x');
    EXPECT_EQ(GetFullFileName(out, tooLong.c_str()), nullptr);
    EXPECT_STREQ(out, "");
    GetProgramFileName(out);
    // Depends on where the test program is built and how its name begins: moving or renaming it
    // breaks this check.
    EXPECT_NE(std::strstr(out, "tests/dgn/dgn_"), nullptr); // this folder's test program
}

struct MatchCase {
    const char *pattern, *name;
    bool match;
};

class Wildcards : public testing::TestWithParam<MatchCase> {};

TEST_P(Wildcards, Match) {
    EXPECT_EQ(Match(GetParam().pattern, GetParam().name), GetParam().match)
        << GetParam().pattern << " " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, Wildcards,
                         testing::Values(MatchCase{"*.DGN", "plan.dgn", true},
                                         MatchCase{"p?an.dgn", "plan.dgn", true},
                                         MatchCase{"plan?.dgn", "plan.dgn", false}, MatchCase{"*", "", true},
                                         MatchCase{"?", "", false}, MatchCase{"a*b*c", "aXbYbZc", true},
                                         MatchCase{"a*b*c", "aXbYbZ", false},
                                         MatchCase{"\xE9*", "\xC9x", false}));

TEST(Codepage, RoundTripsWindows1252) {
    const char text[] = "a\x80\x9f\xe9";
    unsigned short wide[8];
    // A count of 0 converts up to and including the terminator, which is why wide[4] is checked.
    ToUnicode(wide, text, 0);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], 0x20AC);
    EXPECT_EQ(wide[2], 0x0178);
    EXPECT_EQ(wide[3], 0x00E9);
    EXPECT_EQ(wide[4], 0);
    char back[8];
    FromUnicode(back, wide, 0);
    EXPECT_STREQ(back, text);
    const unsigned short greek[] = {0x03A9, 0};
    // The Greek letter has no place in the code page and becomes a question mark. The buffer still
    // holds the longer text from before, so the result also shows that a terminator is written
    // after the one counted character.
    FromUnicode(back, greek, 1);
    EXPECT_STREQ(back, "?");
}

} // namespace
