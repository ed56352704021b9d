// The baseline of the start-up bench: a hello-world program built with the
// same compiler and flags as arprint.
//
// `startup_hello --peak-rss PROGRAM ARGS...` runs PROGRAM instead and prints
// its peak RSS in KiB. The kernel counts in a process's peak the pages it
// started with, before its exec: started from this small program, a
// command's peak is its own and not the bench's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--peak-rss") == 0) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execv(argv[2], argv + 2);
            std::perror(argv[2]);
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || ::wait4(pid, &status, 0, &usage) < 0) return 127;
        std::printf("%ld\n", usage.ru_maxrss);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
    }
    std::puts("hello");
    return 0;
}
