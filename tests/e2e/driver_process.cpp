/*
 * Process and file helpers for the end-to-end drivers: a steady clock for timeouts, whole-file
 * reads, printing a file's tail for failure reports, a search for a free fixed UDP port, and fork
 * plus exec of a peer into its own HOME with its output captured in a file.
 */
#include "driver_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

double Now()
{
    // The steady clock's epoch is arbitrary, so only differences between two calls mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void PrintTail(const std::string &path, size_t lines)
{
    std::ifstream file(path);
    if (!file) return;
    std::vector<std::string> kept;
    std::string line;
    while (std::getline(file, line)) {
        kept.push_back(line);
        // At most `lines` lines are kept, the oldest dropped first, so memory stays bounded
        // however long the file is.
        if (kept.size() > lines) kept.erase(kept.begin());
    }
    fprintf(stderr, "--- last %zu lines of %s\n", kept.size(), path.c_str());
    for (const std::string &shown : kept) fprintf(stderr, "%s\n", shown.c_str());
}

int FreeFixedUdpPort()
{
    // Drivers running side by side start their search at different ports.
    const int first = 20000, count = 10000;
    // For example pid 123456 gives offset 3456, so the search starts at 23456 and wraps within
    // 20000 to 29999.
    const int offset = (int)(getpid() % count);
    for (int i = 0; i < count; ++i) {
        const int port = first + (offset + i) % count;
        const int handle = socket(AF_INET, SOCK_DGRAM, 0);
        if (handle < 0) return -1;
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons((uint16_t)port);
        // The socket is closed at once, so the port is only known to have been free at the moment
        // of the probe.
        const bool bound = bind(handle, (struct sockaddr *)&address, sizeof(address)) == 0;
        close(handle);
        if (bound) return port;
    }
    return -1;
}

pid_t StartPeer(std::vector<std::string> args, const std::string &home)
{
    const pid_t pid = fork();
    // The parent returns here with the child's pid, or -1 when fork fails; only the child runs the
    // lines below.
    if (pid != 0) return pid;
    // A driver may ignore the signal it ends its peers with.
    signal(SIGTERM, SIG_DFL);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    // Setup failures exit with 127, the same code as a failed exec.
    if (chdir(home.c_str()) != 0) _exit(127);
    const int log = open((home + "/peer.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
        // Both standard output and standard error go to peer.log, which Fail prints.
        dup2(log, 1);
        dup2(log, 2);
    }
    std::vector<char *> argv;
    // The pointers refer into this process's own copy of args (it is passed by value), which lives
    // until execv replaces the process.
    for (std::string &arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    // execv does not search PATH, so args[0] must be a path to the program.
    execv(argv[0], argv.data());
    _exit(127);
}
