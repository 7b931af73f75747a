// The budget checks' measure of a child process: this test executable run again on one test, its
// processor time (the work itself, which other work on the machine does not stretch as it stretches the
// wall clock) and its peak resident memory, with a hang guard.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testfiles {

// The processor time of this process so far (every thread, user and system), in seconds.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// In the child: writes the processor time its work took, and the units of work its meters let
// through (drawbudget::TakenInProcess; -1: not counted), where the parent reads them.
inline void ReportWorkCpu(double seconds, long long units = -1) {
    if (const char *path = std::getenv("PELMORA_BUDGET_REPORT"))
        if (FILE *f = std::fopen(path, "w")) {
            std::fprintf(f, "%.6f %lld\n", seconds, units);
            std::fclose(f);
        }
}

struct BudgetChild {
    bool started = false;
    bool hung = false;        // still running at the hang guard, then killed
    int status = 0;           // as waitpid gives it
    double workCpu = -1;      // the processor time of the work, as the child reported it (-1: none)
    long long workUnits = -1; // the units of work its meters let through, as it reported them
    double processCpu = 0;    // the child's whole processor time, its start included
    long peakResidentKb = 0;
};

// Runs this test executable on `filter` with `env` added, its processor time limited to `cpuLimit`
// seconds (a runaway's end, set well above the budget so that the time taken is reported, not cut), and
// kills it when it still runs after `hangSeconds` of wall clock: a hang guard only, never the budget.
inline BudgetChild RunBudgetChild(const std::string &filter, const std::vector<std::string> &env,
                                  int cpuLimit, int hangSeconds) {
    BudgetChild result;
    const char *tmp = std::getenv("TMPDIR");
    std::string reportName = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelmora-budget-XXXXXX";
    char *report = reportName.data();
    const int reportFd = mkstemp(report);
    if (reportFd < 0)
        return result;
    ::close(reportFd);
    std::vector<std::string> all;
    // A variable in `env` replaces the one of the same name this process has.
    const auto given = [&env](const std::string &e) {
        const std::string name = e.substr(0, e.find('=') + 1);
        return std::any_of(env.begin(), env.end(),
                           [&name](const std::string &g) { return g.rfind(name, 0) == 0; });
    };
    for (char **e = environ; *e; ++e)
        if (!given(*e))
            all.emplace_back(*e);
    all.insert(all.end(), env.begin(), env.end());
    all.push_back(std::string("PELMORA_BUDGET_REPORT=") + report);
    all.push_back("PELMORA_BUDGET_CPU_LIMIT=" + std::to_string(cpuLimit));
    std::vector<char *> envp;
    for (std::string &e : all)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string self = "/proc/self/exe", gtestFilter = "--gtest_filter=" + filter;
    char *argv[] = {const_cast<char *>(self.c_str()), const_cast<char *>(gtestFilter.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        ::unlink(report);
        return result;
    }
    result.started = true;
    // Waits on the process itself, no polling loop: the descriptor becomes readable when it ends.
    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd ended{pidFd, POLLIN, 0};
        while (::poll(&ended, 1, hangSeconds * 1000) < 0 && errno == EINTR) {
        }
        if (!(ended.revents & POLLIN)) {
            result.hung = true;
            ::kill(pid, SIGKILL);
        }
        ::close(pidFd);
    }
    rusage usage{};
    wait4(pid, &result.status, 0, &usage);
    result.processCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakResidentKb = usage.ru_maxrss;
    if (FILE *f = std::fopen(report, "r")) {
        if (std::fscanf(f, "%lf %lld", &result.workCpu, &result.workUnits) < 1)
            result.workCpu = -1;
        std::fclose(f);
    }
    ::unlink(report);
    return result;
}

// In the child: the processor-time limit its parent chose (a runaway's end).
inline void LimitChildCpu() {
    const char *limit = std::getenv("PELMORA_BUDGET_CPU_LIMIT");
    const rlim_t seconds = limit ? rlim_t(std::atoi(limit)) : rlim_t(60);
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
}

} // namespace testfiles
