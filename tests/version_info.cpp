// Prints the version resource of a Windows program as Explorer reads it
// (GetFileVersionInfo, VerQueryValue): the fixed file and product versions,
// then each string of its first translation, one "Name=value" a line.
// Exit status 1 when the program has no version resource.
//
// usage: version_info PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_info PROGRAM.exe\n");
        return 2;
    }
    DWORD size = GetFileVersionInfoSizeA(argv[1], nullptr);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(argv[1], 0, size, data.data())) {
        std::printf("no version resource\n");
        return 1;
    }
    void *p;
    UINT len;
    if (VerQueryValueA(data.data(), "\\", &p, &len) && len >= sizeof(VS_FIXEDFILEINFO)) {
        const auto *f = static_cast<const VS_FIXEDFILEINFO *>(p);
        std::printf("FILEVERSION=%u.%u.%u.%u\n", HIWORD(f->dwFileVersionMS), LOWORD(f->dwFileVersionMS),
                    HIWORD(f->dwFileVersionLS), LOWORD(f->dwFileVersionLS));
        std::printf("PRODUCTVERSION=%u.%u.%u.%u\n", HIWORD(f->dwProductVersionMS),
                    LOWORD(f->dwProductVersionMS), HIWORD(f->dwProductVersionLS),
                    LOWORD(f->dwProductVersionLS));
        std::printf("FILETYPE=%s\n", f->dwFileType == VFT_APP ? "application" : "other");
    }
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &p, &len) || len < 4) {
        std::printf("no translation\n");
        return 1;
    }
    const auto *t = static_cast<const WORD *>(p);
    std::printf("Translation=%04x %u\n", t[0], t[1]);
    const char *names[] = {"CompanyName",  "FileDescription",  "FileVersion", "InternalName",
                           "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"};
    for (const char *name : names) {
        char key[96];
        std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", t[0], t[1], name);
        if (VerQueryValueA(data.data(), key, &p, &len) && len > 0)
            std::printf("%s=%s\n", name, static_cast<const char *>(p));
    }
    return 0;
}
