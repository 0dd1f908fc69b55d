// Writes its arguments, each ended by a NUL byte, to $FAKE_CLIENT_RECORD, then what the pipe a
// "⇒fd:N" marker names holds (ended by a NUL byte), and exits; with $FAKE_CLIENT_STAY set it
// stays until it is killed, a client still running.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* record = std::getenv("FAKE_CLIENT_RECORD");
    if (!record)
        return 2;
    // Written aside and renamed, so a reader never sees half a record.
    const std::string partial = std::string(record) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return 3;
    int fd = -1;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], file);
        std::fputc('\0', file);
        const std::string argument = argv[i];
        const std::size_t at = argument.find("\xE2\x87\x92"
                                             "fd:");
        if (at != std::string::npos)
            fd = std::atoi(argument.c_str() + at + 6);
    }
    if (fd >= 0) {
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            std::fwrite(buffer, 1, std::size_t(n), file);
        std::fputc('\0', file);
    }
    if (std::fclose(file) != 0 || std::rename(partial.c_str(), record) != 0)
        return 4;
    if (std::getenv("FAKE_CLIENT_STAY"))
        for (;;)
            ::pause();
    return 0;
}
