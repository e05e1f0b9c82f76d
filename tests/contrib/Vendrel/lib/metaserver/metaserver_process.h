#ifndef _included_metaserver_process_h
#define _included_metaserver_process_h

// The metaserver tests' helpers: a child process (the tests' service or a
// hosting peer) whose first line of output is read back, a plain UDP socket
// on 127.0.0.1, and waiting for a condition on the real clock.

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "zorbin/directory.h"

extern char **environ;

class ChildProcess
{
public:
    explicit ChildProcess(const std::vector<std::string> &arguments) : m_pid(-1), m_output(-1)
    {
        int pipes[2];
        if (pipe(pipes) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipes[0]);
        std::vector<char *> argv;
        for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipes[1]);
        m_output = pipes[0];
    }

    ~ChildProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) close(m_output);
    }

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The first output line's number after its word ("port 5008": 5008),
    // -1 when none comes within the time.
    int ReadNumber(int timeoutMs = 10000)
    {
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos) {
            struct pollfd wait = { m_output, POLLIN, 0 };
            if (poll(&wait, 1, timeoutMs) <= 0 || read(m_output, &c, 1) != 1) return -1;
            line += c;
        }
        const size_t space = line.find(' ');
        return space == std::string::npos ? -1 : atoi(line.c_str() + space + 1);
    }

    // Waits for the process to end by itself; its exit status, or -1.
    int Wait(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid;
    int m_output;
};

// A UDP socket on 127.0.0.1 with a port the system chose.
class LocalSocket
{
public:
    LocalSocket() : m_socket(socket(AF_INET, SOCK_DGRAM, 0)), m_port(0)
    {
        struct sockaddr_in address = Loopback(0);
        bind(m_socket, (struct sockaddr *)&address, sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_socket, (struct sockaddr *)&address, &length);
        m_port = ntohs(address.sin_port);
    }
    ~LocalSocket() { close(m_socket); }
    LocalSocket(const LocalSocket &) = delete;
    LocalSocket &operator=(const LocalSocket &) = delete;

    static struct sockaddr_in Loopback(int port)
    {
        struct sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons((uint16_t)port);
        return address;
    }

    struct sockaddr_in Address() const { return Loopback(m_port); }

    void SendTo(int port, const Directory &message)
    {
        int length = 0;
        char *bytes = message.WriteToBuffer(&length);
        struct sockaddr_in to = Loopback(port);
        sendto(m_socket, bytes, (size_t)length, 0, (struct sockaddr *)&to, sizeof(to));
        delete[] bytes;
    }

    // The next datagram within the time, parsed; null when none.
    Directory *Receive(int timeoutMs)
    {
        struct pollfd wait = { m_socket, POLLIN, 0 };
        if (poll(&wait, 1, timeoutMs) <= 0) return nullptr;
        static char buffer[65536];
        const ssize_t got = recv(m_socket, buffer, sizeof(buffer), 0);
        Directory *message = new Directory();
        if (got <= 0 || !message->ReadFromBuffer(buffer, (int)got)) {
            delete message;
            return nullptr;
        }
        return message;
    }

    int Port() const { return m_port; }

private:
    int m_socket;
    int m_port;
};

// Polls the condition every 20 ms on the real clock until it holds or the
// time is up.
inline bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

inline std::string ServiceProgram()
{
    return KORVEX_METASERVER_SERVICE;
}

inline std::string PeerProgram()
{
    return KORVEX_METASERVER_PEER;
}

#endif
