// A small program that talks to the control node the way a driver client
// does, to exercise the preload shim in a real process:
//   control_probe open PATH           open and report the errno
//   control_probe openat DIR NAME     the same with openat on a descriptor of DIR
//   control_probe fopen PATH          the same with fopen "r+"
//   control_probe spoil FILE          IOC Facts, FILE overwritten with a state cut short, IOC Facts twice
//   control_probe facts               IOC Facts of IOC 0 through a dup'ed descriptor
//   control_probe slot SLOT COUNT     write COUNT different slot controls (state changes)
//   control_probe bench N             N configuration page reads; prints microseconds per request
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emu/layouts/wire.h"
#include "tests/support/firmware_frames.h"

namespace {

using emu::Bytes;
using emu::Get16;
using emu::Get32;
using emu::Put16;
using emu::Put32;

// Issues one command ioctl; returns the ioctl result and fills `reply`.
int Issue(int fd, const Bytes& frame, Bytes& reply, Bytes* dataIn = nullptr) {
    testframes::Command c(0, frame, dataIn ? static_cast<uint32_t>(dataIn->size()) : 0);
    int r = ioctl(fd, testframes::kCommandIoctl, c.record.data());
    reply = c.reply;
    if (dataIn) *dataIn = c.dataIn;
    return r;
}

int Open() {
    int fd = open("/dev/qvs3ctl", O_RDWR);
    if (fd < 0) {
        std::printf("open failed: %s\n", std::strerror(errno));
        std::exit(3);
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "open" && argc > 2) {
        int fd = open(argv[2], O_RDWR);
        std::printf("%s\n", fd >= 0 ? "opened" : std::strerror(errno));
        return 0;
    }
    if (what == "openat" && argc > 3) {
        int dir = open(argv[2], O_RDONLY | O_DIRECTORY);
        int fd = openat(dir, argv[3], O_RDWR);
        std::printf("%s\n", fd >= 0 ? "opened" : std::strerror(errno));
        return 0;
    }
    if (what == "fopen" && argc > 2) {
        FILE* f = std::fopen(argv[2], "r+");
        if (!f) {
            std::printf("%s\n", std::strerror(errno));
            return 0;
        }
        Bytes facts(12, 0), reply;
        facts[3] = 0x03;
        const int r = Issue(fileno(f), facts, reply);
        std::printf("opened, firmware %08x\n", r == 0 ? Get32(reply, 32) : 0);
        std::fclose(f);
        return 0;
    }
    if (what == "spoil" && argc > 2) {
        int fd = Open();
        Bytes facts(12, 0), reply;
        facts[3] = 0x03;
        for (int i = 0; i < 3; ++i) {
            if (i == 1) {
                FILE* f = std::fopen(argv[2], "w");
                std::fputs("{\"format\": \"quillarc-emu state 1\", \"model\": { spoilt", f);  // cut short
                std::fclose(f);
            }
            std::printf("ioctl %d\n", Issue(fd, facts, reply) == 0 ? 0 : errno);
        }
        return 0;
    }
    if (what == "facts") {
        int fd = Open();
        int copy = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        close(fd);
        Bytes facts(12, 0), reply;
        facts[3] = 0x03;
        int r = Issue(copy, facts, reply);
        std::printf("ioctl %d firmware %08x\n", r, Get32(reply, 32));
        close(copy);
        Bytes again;
        std::printf("after close %d\n", Issue(copy, facts, again) < 0 ? errno : 0);
        return 0;
    }
    if (what == "slot" && argc > 3) {
        int fd = Open();
        int slot = std::atoi(argv[2]), count = std::atoi(argv[3]);
        for (int i = 1; i <= count; ++i) {
            Bytes sep(32, 0), reply;
            sep[3] = 0x18;
            sep[5] = 1;
            Put32(sep, 12, static_cast<uint32_t>(i));
            Put16(sep, 28, static_cast<uint16_t>(slot));
            Put16(sep, 30, 2);
            if (Issue(fd, sep, reply) != 0 || Get16(reply, 14) != 0) {
                std::printf("write %d failed\n", i);
                return 1;
            }
        }
        std::printf("done\n");
        return 0;
    }
    if (what == "bench" && argc > 2) {
        int fd = Open();
        long n = std::atol(argv[2]);
        Bytes page(60, 0), reply;
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
            if (Issue(fd, testframes::ConfigFrame(1, 0x01, 6, 0, 0, 0, 15), reply, &page) != 0 || Get16(reply, 14) != 0) {
                std::printf("read failed\n");
                return 1;
            }
        }
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.3f\n", us / static_cast<double>(n));
        return 0;
    }
    std::fprintf(stderr, "usage: control_probe open PATH | openat DIR NAME | fopen PATH | spoil FILE | facts | slot SLOT COUNT | bench N\n");
    return 2;
}
