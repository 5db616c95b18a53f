#pragma once
// Runs one command and waits for it: a program with its arguments, never a text for a shell to
// interpret. The bundle's Resources/bin comes first on the command's PATH, so that the bundle's own
// commands (its "open") are found before the system's.

#include <string>
#include <vector>

namespace rt {

class Shell {
public:
    // Splits a simple command line into words and runs it: words are separated by blanks; double
    // or single quotes group a word ("open -a \"Font Book\""); a backslash outside single quotes
    // takes the next character as it is. Nothing else is special: no variables, no substitution,
    // no globbing, no pipes or redirections.
    void execute(const std::string& commandLine);
    void execute(const std::string& program, const std::vector<std::string>& arguments);

    // Of the last command: its standard output followed by its standard error, and its exit code
    // (127 when it could not be started, as the shells answer; result() then says why).
    const std::string& result() const { return result_; }
    int exitCode() const { return exitCode_; }

    // Milliseconds to wait for the command before it is stopped; negative waits for as long as it
    // runs (the default). A stopped command answers exit code -1.
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }
    int timeout() const { return timeout_; }

    // The words of a command line, by the rules of execute(const std::string&).
    static std::vector<std::string> splitCommandLine(const std::string& commandLine);

private:
    std::string result_;
    int exitCode_ = 0;
    int timeout_ = -1;
};

} // namespace rt
