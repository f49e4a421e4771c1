// gainwise-cli run as scripts run it: a whole process in a fresh folder of its own, with only
// PATH and LC_ALL in its environment; its output, messages and exit status.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace gainwise::testing {

// Runs gainwise-cli as a child process and hands back what it wrote and how it ended. A test class
// derives from the fixture, puts its input files into the temporary folder, then calls runCli, or
// cliJson where the run must succeed. The child's two output streams go to hidden files in that
// same folder, and they are read back after the child has ended.
struct CliOutcome {
    std::string out, err;
    int status = -1;
};

inline std::string cliFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliFolder : public ::testing::Test {
protected:
    CliFolder() {
        // mkdtemp overwrites the six X's in place, so the name must be a writable array and not a
        // literal.
        char name[] = "/tmp/gainwise-cli-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        root_ = name;
    }
    ~CliFolder() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void putFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }

    // gainwise-cli ARGS in the folder.
    CliOutcome runCli(std::vector<std::string> args, const std::string& locale = "C.UTF-8") const {
        // Each run truncates these two files, so an outcome never holds text of an earlier run.
        const std::filesystem::path out = root_ / ".out", err = root_ / ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            args.insert(args.begin(), GAINWISE_CLI);
            std::vector<char*> argv;
            for (std::string& word : args) argv.push_back(word.data());
            argv.push_back(nullptr);
            std::string path = "PATH=/usr/bin:/bin", lcAll = "LC_ALL=" + locale;
            char* envp[] = {path.data(), lcAll.data(), nullptr};
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (outFd < 0 || errFd < 0 || ::chdir(root_.c_str()) != 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
                ::_exit(126);
            ::execve(GAINWISE_CLI, argv.data(), envp);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal is reported as a shell does it: signal 9 gives 137.
        return {cliFileBytes(out), cliFileBytes(err), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    }

    // The JSON a run that must succeed prints.
    nlohmann::ordered_json cliJson(const std::vector<std::string>& args) const {
        const CliOutcome outcome = runCli(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // A failed run gives a null JSON value instead of a parse error, so the status failure
        // above is what the test reports.
        return outcome.status == 0 ? nlohmann::ordered_json::parse(outcome.out) : nlohmann::ordered_json();
    }

    std::filesystem::path root_;
};

}  // namespace gainwise::testing
