// A mutated corpus for a reader of stored bytes, under the same budget as the drawing readers: each
// mutant read within 10 s of processor time, the whole run within 512 MB, in a child process so that a
// crash, a sanitizer report or a hang fails the parent's test instead of ending the run. The child
// keeps the mutant it is reading in a file, so that the one that broke it can be kept as a case.
//
// A test file gives a table of readers (name, mutants, the function that reads them); a child test
// that runs the reader its parent names; and a parameterised parent test:
//
//     TEST(FooMutantChild, ReadsEachMutant) { testfiles::RunChildReader(kReaders); }
//     TEST_P(FooMutants, EachWithinTheBudget) {
//         testfiles::ExpectMutantsWithinBudget("FooMutantChild.ReadsEachMutant", GetParam()); }
#pragma once

#include "tests/support/budget_child.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include <sys/wait.h>

namespace testfiles {

constexpr double kMutantCpuSeconds = 10;
constexpr long kMutantMemoryBytes = 512L * 1024 * 1024;

// Bytes edited at random: bytes replaced, runs cut out or put in, the end cut off, a token of the
// format put in, or a run of digits made a number at the edge of what a reader may hold.
class Mutator {
public:
    explicit Mutator(quint32 seed, QList<QByteArray> tokens = {})
        : m_rng(seed), m_tokens(std::move(tokens)) {}

    QByteArray operator()(QByteArray bytes) {
        static const char *const numbers[] = {
            "2147483647", "-2147483648", "2147483648", "4294967295", "99999999999999999999",
            "-1",         "0",           "65536",      "16777217"};
        const int edits = 1 + int(m_rng() % 8);
        for (int i = 0; i < edits; ++i) {
            const qsizetype at = bytes.isEmpty() ? 0 : qsizetype(m_rng() % quint32(bytes.size()));
            switch (m_rng() % 7) {
            case 0:
                if (!bytes.isEmpty())
                    bytes[at] = char(m_rng());
                break;
            case 1:
                bytes.remove(at, qsizetype(m_rng() % 16));
                break;
            case 2:
                bytes.insert(at, QByteArray(int(m_rng() % 300), char(m_rng())));
                break;
            case 3:
                bytes.truncate(at);
                break;
            case 4:
                if (!m_tokens.isEmpty())
                    bytes.insert(at, m_tokens[int(m_rng() % quint32(m_tokens.size()))]);
                break;
            default: {
                qsizetype from = at;
                while (from < bytes.size() && !std::isdigit(uchar(bytes[from])))
                    ++from;
                qsizetype to = from;
                while (to < bytes.size() && std::isdigit(uchar(bytes[to])))
                    ++to;
                bytes.replace(from, to - from, numbers[m_rng() % std::size(numbers)]);
                break;
            }
            }
        }
        return bytes;
    }

    std::mt19937 &Random() { return m_rng; }

private:
    std::mt19937 m_rng;
    QList<QByteArray> m_tokens;
};

// In the child: hands out the mutants and times the reading of each.
class MutantRun {
public:
    MutantRun(int count, quint32 seed, QList<QByteArray> tokens)
        : m_count(count), m_mutate(seed, std::move(tokens)) {}

    int Count() const { return m_count; }
    Mutator &Mutate() { return m_mutate; }
    double Slowest() const { return m_slowest; }

    // Keeps `mutant` where the parent finds it should the reading never end, then times `read`.
    template <class Reading> void Read(const QByteArray &mutant, Reading &&read) {
        if (const char *path = std::getenv("PELMORA_MUTANT_LAST"))
            if (FILE *f = std::fopen(path, "wb")) {
                std::fwrite(mutant.constData(), 1, size_t(mutant.size()), f);
                std::fclose(f);
            }
        const double start = ProcessCpuSeconds();
        read();
        m_slowest = std::max(m_slowest, ProcessCpuSeconds() - start);
    }

private:
    int m_count;
    Mutator m_mutate;
    double m_slowest = 0;
};

// Writes `head`, `unit` repeated to fill `bytes`, then `tail`, a megabyte at a time, so that a large
// file weighs nothing in the peak of the process that reads it. Its first bytes, for the mutant file.
inline QByteArray WriteLargeFile(const char *path, const QByteArray &head, const QByteArray &unit,
                                 qint64 bytes, const QByteArray &tail) {
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return {};
    const QByteArray block = unit.repeated((1 << 20) / unit.size());
    std::fwrite(head.constData(), 1, size_t(head.size()), f);
    for (qint64 left = bytes; left > 0; left -= block.size())
        std::fwrite(block.constData(), 1, size_t(std::min<qint64>(left, block.size())), f);
    std::fwrite(tail.constData(), 1, size_t(tail.size()), f);
    std::fclose(f);
    return (head + block).left(64);
}

struct MutantReader {
    const char *name;
    int mutants;
    void (*run)(MutantRun &);
    QList<QByteArray> tokens = {};
};

inline void PrintTo(const MutantReader &r, std::ostream *os) {
    *os << r.name;
}

// The child test's body: runs the reader its parent names, reports the slowest mutant's time.
template <std::size_t N> void RunChildReader(const MutantReader (&readers)[N]) {
    const char *name = std::getenv("PELMORA_MUTANT_READER");
    if (!name)
        GTEST_SKIP() << "run by the parent test in a child process";
    LimitChildCpu();
    for (const MutantReader &r : readers)
        if (std::strcmp(r.name, name) == 0) {
            MutantRun run(r.mutants, quint32(std::hash<std::string>()(r.name)), r.tokens);
            r.run(run);
            ReportWorkCpu(run.Slowest());
            return;
        }
    FAIL() << "no reader " << name;
}

// The parent: runs `childTest` on the reader's mutants and checks that it ended by itself, cleanly,
// with its slowest mutant and its peak within the budget.
inline void ExpectMutantsWithinBudget(const std::string &childTest, const MutantReader &reader) {
    const char *tmp = std::getenv("TMPDIR");
    std::string last = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelmora-mutant-" + reader.name + "-XXXXXX";
    const int fd = mkstemp(last.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    const BudgetChild child = RunBudgetChild(
        childTest, {std::string("PELMORA_MUTANT_READER=") + reader.name, "PELMORA_MUTANT_LAST=" + last}, 600,
        1200);
    ASSERT_TRUE(child.started);
    testing::Test::RecordProperty("mutants", reader.mutants);
    testing::Test::RecordProperty("slowest_mutant_cpu_seconds", std::to_string(child.workCpu));
    testing::Test::RecordProperty("peak_resident_mb", std::to_string(child.peakResidentKb / 1024));
    std::cout << reader.name << ": " << reader.mutants << " mutants, slowest " << child.workCpu << " s, peak "
              << child.peakResidentKb / 1024 << " MB\n";
    const bool clean = !child.hung && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
    if (clean)
        ::unlink(last.c_str());
    ASSERT_FALSE(child.hung) << reader.name << ": still running; the mutant is kept in " << last;
    ASSERT_TRUE(WIFEXITED(child.status))
        << reader.name << ": ended by signal " << (WIFSIGNALED(child.status) ? WTERMSIG(child.status) : 0)
        << "; the mutant is kept in " << last;
    ASSERT_EQ(WEXITSTATUS(child.status), 0)
        << reader.name << ": a check failed or the sanitizer reported; the last mutant is kept in " << last;
    EXPECT_GE(child.workCpu, 0) << reader.name << ": the child reported no time";
    EXPECT_LT(child.workCpu, kMutantCpuSeconds) << reader.name;
    EXPECT_LT(child.peakResidentKb * 1024L, kMutantMemoryBytes) << reader.name;
}

} // namespace testfiles
