// One client of the push channel in a process of its own (the engine keeps one connection per
// process): connects to 127.0.0.1:<port>, logs in as <uid> with <token> once the server has
// answered the connect request, and writes what happens to standard output, one line each:
// "connected", "logged-in", "message <msgid> <body>", "disconnected", "reconnected",
// "error <code>". Ends when standard input closes.
#include "reliable.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex g_out;
std::atomic<bool> g_connected{false};

void say(const std::string &line)
{
    std::lock_guard<std::mutex> lock(g_out);
    std::fputs((line + '\n').c_str(), stdout);
    std::fflush(stdout);
}

class Sink : public IReliableEvent
{
public:
    void on_connect_notify(unsigned int) override
    {
        g_connected = true;
        say("connected");
    }
    void on_disconnect_notify() override { say("disconnected"); }
    void on_reconnect_notify(unsigned int) override { say("reconnected"); }
    void on_error(unsigned int code) override { say("error " + std::to_string(code)); }
    void on_message(unsigned short msgid, const unsigned char *data, unsigned short len) override
    {
        if (msgid == 101) {
            say("logged-in");
            return;
        }
        say("message " + std::to_string(msgid) + ' ' +
            std::string(reinterpret_cast<const char *>(data), len));
    }
    void get_heartbeat_status(unsigned char *buf, unsigned short, unsigned short &len) override
    {
        len = 0;
        buf[0] = 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fputs("usage: push_client <port> <uid> <token>\n", stderr);
        return 2;
    }
    Sink sink;
    if (reliable_init(&sink, nullptr, "127.0.0.1",
                      static_cast<unsigned short>(std::atoi(argv[1]))) != 0) {
        say("error connect");
        return 1;
    }
    // The login goes from this thread: the sink may not call back into the engine.
    for (int waited = 0; !g_connected; waited += 10) {
        if (waited > 20000) {
            say("error unanswered");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string token = argv[3];
    std::string login =
        "{\"client_type\":10,\"reconnect\":2,\"token\":\"" + token + "\",\"uid\":" + argv[2] + '}';
    reliable_set_token(reinterpret_cast<const unsigned char *>(token.data()),
                       static_cast<unsigned int>(token.size()));
    reliable_send_message(100, reinterpret_cast<unsigned char *>(&login[0]),
                          static_cast<unsigned int>(login.size()));
    while (std::fgetc(stdin) != EOF) {
    }
    reliable_destroy();
    return 0;
}
