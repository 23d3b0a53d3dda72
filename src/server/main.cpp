// puzzlewick-server: the game's web service. Serves until SIGINT or SIGTERM.

#include "Log.h"
#include "ServerApp.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string message;
    int exitCode = 0;
    auto options = pwserver::ParseServerOptions(args, message, exitCode);
    if (!options) {
        std::fputs(message.c_str(), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }

    // Signals are taken by one thread that stops the server; the request threads, started
    // after this mask, never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        pwserver::ServerApp app(*options);
        if (app.Bind() < 0) {
            pwserver::Log("cannot listen on " + options->host + ":" + std::to_string(options->port));
            return 1;
        }
        std::thread waiter([&] {
            int received = 0;
            sigwait(&signals, &received);
            pwserver::Log("stopping");
            app.Stop();
        });
        bool ok = app.Run();
        // Run also ends when serving fails; wake the waiter so it can be joined.
        if (waiter.joinable()) {
            pthread_kill(waiter.native_handle(), SIGTERM);
            waiter.join();
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        pwserver::Log(std::string("cannot start: ") + e.what());
        return 1;
    }
}
