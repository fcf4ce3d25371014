// Console output and input through the firmware's text protocols, and the
// output file through the shell's file services. All text is formatted by
// the program's own formatter.
#include "platform/pal.h"
#include "platform/uefi/text_format.h"
#include "platform/uefi/uefi.h"

using uefi::g_firmware;

namespace {

constexpr size_t kTextBuffer = 2048;
constexpr uint32_t kLineLimit = 511;
constexpr size_t kNameLimit = 255;

// The console moves to the start of a line only when told to.
void ConsoleWrite(const char* text, size_t length) {
    SIMPLE_TEXT_OUTPUT_INTERFACE* out = g_firmware.system->ConOut;
    CHAR16 wide[130];
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') wide[n++] = '\r';
        wide[n++] = c;
        if (n >= 128 || i + 1 == length) {
            wide[n] = 0;
            out->OutputString(out, wide);
            n = 0;
        }
    }
}

int ConsoleVPrintf(const char* format, va_list args) {
    if (PalOutputCaptured()) return PalCaptureV(format, args);
    static char text[kTextBuffer];
    const size_t n = uefi::FormatText(text, sizeof text, format, args);
    ConsoleWrite(text, n);
    return static_cast<int>(n);
}

}  // namespace

int PalPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = ConsoleVPrintf(format, args);
    va_end(args);
    return n;
}

int PalDebugPrintf(uint32_t level, const char* format, ...) {
    if (level > DebugLevel) return 0;
    va_list args;
    va_start(args, format);
    const int n = ConsoleVPrintf(format, args);
    va_end(args);
    return n;
}

// Every text goes to the firmware's console as it is printed.
void PalFlushOutput(void) {}

int PalVSprintf(char* buffer, size_t capacity, const char* format, va_list args) {
    if (buffer == nullptr || capacity == 0) return 0;
    return static_cast<int>(uefi::FormatText(buffer, capacity, format, args));
}

int PalSprintf(char* buffer, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = PalVSprintf(buffer, capacity, format, args);
    va_end(args);
    return n;
}

// ---- Output file ----------------------------------------------------------

struct PalFile {
    EFI_SHELL_PROTOCOL* shell;
    SHELL_FILE_HANDLE handle;
    bool failed;  // a write was refused or cut short: the file misses text
};

namespace {

EFI_SHELL_PROTOCOL* Shell() {
    EFI_SHELL_PROTOCOL* shell = nullptr;
    if (uefi::Failed(g_firmware.boot->LocateProtocol(const_cast<EFI_GUID*>(&uefi::kShellProtocol), nullptr,
                                                     reinterpret_cast<void**>(&shell)))) {
        return nullptr;
    }
    return shell;
}

struct OpenMode {
    UINT64 mode;
    bool toEnd;
    bool truncate;
};

OpenMode ModeOf(const char* letters) {
    OpenMode m{0, false, false};
    for (const char* p = letters; *p != '\0'; ++p) {
        switch (*p) {
            case 'r':
            case 'R': m.mode |= EFI_FILE_MODE_READ; break;
            case 'w':
            case 'W':
                m.mode |= EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE;
                m.truncate = true;
                break;
            case 'a':
            case 'A':
                m.mode |= EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE;
                m.toEnd = true;
                break;
            case '+':
                m.mode |= EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
                m.toEnd = true;
                break;
            default: break;
        }
    }
    // Appending keeps what is there.
    if (m.toEnd) m.truncate = false;
    return m;
}

}  // namespace

PalFile* PalFileOpen(const char* name, const char* mode) {
    EFI_SHELL_PROTOCOL* shell = Shell();
    if (shell == nullptr) return nullptr;
    CHAR16 wide[kNameLimit + 1];
    size_t n = 0;
    for (; n < kNameLimit && name[n] != '\0'; ++n) wide[n] = static_cast<unsigned char>(name[n]);
    wide[n] = 0;
    // A longer name cut short would name another file.
    if (name[n] != '\0') return nullptr;
    const OpenMode m = ModeOf(mode);
    SHELL_FILE_HANDLE handle = nullptr;
    // Opening to create does not shorten a file that is already there: a
    // report written over a longer one would keep the old one's tail.
    if (m.truncate && !uefi::Failed(shell->OpenFileByName(wide, &handle, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE))) {
        shell->DeleteFile(handle);
        handle = nullptr;
    }
    if (uefi::Failed(shell->OpenFileByName(wide, &handle, m.mode))) return nullptr;
    if (m.toEnd && uefi::Failed(shell->SetFilePosition(handle, 0xFFFFFFFFFFFFFFFFull))) {
        shell->CloseFile(handle);
        return nullptr;
    }
    auto* file = static_cast<PalFile*>(PalMalloc(sizeof(PalFile)));
    if (file == nullptr) {
        shell->CloseFile(handle);
        return nullptr;
    }
    file->shell = shell;
    file->handle = handle;
    file->failed = false;
    return file;
}

int PalFileClose(PalFile* file) {
    if (file == nullptr) return 1;
    // The file system may hold written data until a flush, and reports a
    // full volume there; closing reports nothing in most firmware.
    bool written = !file->failed;
    written = !uefi::Failed(file->shell->FlushFile(file->handle)) && written;
    written = !uefi::Failed(file->shell->CloseFile(file->handle)) && written;
    PalFree(file);
    return written ? 1 : 0;
}

int PalFilePrintf(PalFile* file, const char* format, ...) {
    if (file == nullptr) return 0;
    char text[kTextBuffer];
    va_list args;
    va_start(args, format);
    const size_t length = uefi::FormatText(text, sizeof text, format, args);
    va_end(args);
    char lines[512];
    size_t done = 0;
    while (done < length) {
        size_t taken = 0;
        const UINTN wanted = uefi::FileText(text + done, length - done, &taken, lines, sizeof lines);
        UINTN bytes = wanted;
        if (uefi::Failed(file->shell->WriteFile(file->handle, &bytes, lines)) || bytes != wanted) file->failed = true;
        done += taken;
    }
    return static_cast<int>(length);
}

// ---- Console input ----------------------------------------------------------

namespace {

// One key stroke's character; false when the console cannot give one.
bool ReadKey(CHAR16* c) {
    SIMPLE_INPUT_INTERFACE* in = g_firmware.system->ConIn;
    UINTN index = 0;
    EFI_EVENT event = in->WaitForKey;
    g_firmware.boot->WaitForEvent(1, &event, &index);
    EFI_INPUT_KEY key{};
    if (uefi::Failed(in->ReadKeyStroke(in, &key))) return false;
    *c = key.UnicodeChar;
    return true;
}

}  // namespace

char* PalReadLine(char* buffer, uint32_t capacity) {
    if (capacity == 0) return buffer;
    CHAR16 line[kLineLimit + 1];
    uint32_t n = 0;
    CHAR16 c = 0;
    while (ReadKey(&c) && c != '\r' && c != '\n') {
        if (c == 8) {
            if (n > 0) {
                --n;
                PalPrintf("\b \b");
            }
        } else if (c > 31 && n < kLineLimit) {
            line[n++] = c;
            const char echo[2] = {static_cast<char>(c), '\0'};
            ConsoleWrite(echo, 1);
        }
    }
    uint32_t i = 0;
    for (; i < n && i + 1 < capacity; ++i) buffer[i] = static_cast<char>(line[i]);
    buffer[i] = '\0';
    PalPrintf("\n");
    return buffer;
}

int PalGetChar(void) {
    CHAR16 c = 0;
    if (!ReadKey(&c)) return -1;
    return c & 0xFF;
}

const char* PalGetEnv(const char*) { return nullptr; }
