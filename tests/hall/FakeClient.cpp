// Writes its arguments, each ended by a NUL byte, to $FAKE_CLIENT_RECORD, then exits.
#include <cstdio>
#include <cstdlib>
#include <string>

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
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], file);
        std::fputc('\0', file);
    }
    if (std::fclose(file) != 0 || std::rename(partial.c_str(), record) != 0)
        return 4;
    return 0;
}
