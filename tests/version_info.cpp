// Prints the resources of a Windows program as Explorer reads them: the
// version (GetFileVersionInfo, VerQueryValue), the fixed file and product
// versions, then each string of its first translation, one "Name=value" a
// line, and of each further translation "LANG:Name=value" in UTF-8 (LANG
// its language, 0411 for Japanese); then its icon, the first icon group:
// "Icon=" and each image's size, and, given an .ico file, whether the
// images are that file's, byte for byte ("Icon images=as FILE" or "differ").
// Exit status 1 when the program has no version resource.
//
// usage: version_info PROGRAM.exe [ICON.ico]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char *names[] = {"CompanyName",    "FileDescription",  "FileVersion", "InternalName",
                       "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"};

std::vector<unsigned char> slurp(const char *path)
{
    std::vector<unsigned char> data;
    if (FILE *f = std::fopen(path, "rb")) {
        unsigned char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    }
    return data;
}

// The first icon group: its images' sizes, and whether they are those of
// the .ico file (its directory's entries in the same order).
void icon(const char *program, const char *ico)
{
    HMODULE m = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (m == nullptr) {
        std::printf("Icon=none (not loaded)\n");
        return;
    }
    LPSTR group = nullptr;
    EnumResourceNamesA(m, RT_GROUP_ICON, [](HMODULE, LPCSTR, LPSTR name, LONG_PTR out) -> BOOL {
        *reinterpret_cast<LPSTR *>(out) = name;
        return FALSE;
    }, reinterpret_cast<LONG_PTR>(&group));
    HRSRC r = group ? FindResourceA(m, group, RT_GROUP_ICON) : nullptr;
    const auto *dir = r ? static_cast<const unsigned char *>(LockResource(LoadResource(m, r))) : nullptr;
    if (dir == nullptr) {
        std::printf("Icon=none\n");
        return;
    }
    std::vector<unsigned char> file = ico ? slurp(ico) : std::vector<unsigned char>();
    unsigned count = dir[4] | dir[5] << 8;
    bool same = file.size() >= 6 && static_cast<unsigned>(file[4] | file[5] << 8) == count;
    std::printf("Icon=");
    for (unsigned i = 0; i < count; i++) {
        // GRPICONDIRENTRY: 14 bytes, the image's resource id last.
        const unsigned char *e = dir + 6 + 14 * i;
        unsigned w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, id = e[12] | e[13] << 8;
        std::printf("%s%ux%u", i ? " " : "", w, h);
        HRSRC ir = FindResourceA(m, MAKEINTRESOURCEA(id), RT_ICON);
        const void *image = ir ? LockResource(LoadResource(m, ir)) : nullptr;
        DWORD size = ir ? SizeofResource(m, ir) : 0;
        // ICONDIRENTRY: 16 bytes, the image's length and offset last.
        const unsigned char *f = file.data() + 6 + 16 * i;
        if (same && file.size() >= 6 + 16 * (i + 1)) {
            DWORD len = f[8] | f[9] << 8 | f[10] << 16 | static_cast<DWORD>(f[11]) << 24;
            DWORD at = f[12] | f[13] << 8 | f[14] << 16 | static_cast<DWORD>(f[15]) << 24;
            same = image != nullptr && len == size && at + len <= file.size() &&
                   std::memcmp(file.data() + at, image, size) == 0;
        } else {
            same = false;
        }
    }
    std::printf("\n");
    if (ico)
        std::printf("Icon images=%s\n", same ? "as the .ico" : "differ");
    FreeLibrary(m);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: version_info PROGRAM.exe [ICON.ico]\n");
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
    const UINT translations = len / 4;
    std::printf("Translation=%04x %u\n", t[0], t[1]);
    for (const char *name : names) {
        char key[96];
        std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", t[0], t[1], name);
        if (VerQueryValueA(data.data(), key, &p, &len) && len > 0)
            std::printf("%s=%s\n", name, static_cast<const char *>(p));
    }
    // The further translations, read as UTF-16 and written as UTF-8.
    for (UINT i = 1; i < translations; i++) {
        std::printf("Translation=%04x %u\n", t[2 * i], t[2 * i + 1]);
        for (const char *name : names) {
            char narrow[96];
            wchar_t key[96];
            std::snprintf(narrow, sizeof narrow, "\\StringFileInfo\\%04x%04x\\%s", t[2 * i], t[2 * i + 1], name);
            MultiByteToWideChar(CP_ACP, 0, narrow, -1, key, sizeof key / sizeof *key);
            void *v;
            UINT n;
            char utf8[512];
            if (VerQueryValueW(data.data(), key, &v, &n) && n > 0 &&
                WideCharToMultiByte(CP_UTF8, 0, static_cast<const wchar_t *>(v), -1, utf8, sizeof utf8, nullptr,
                                    nullptr) > 0)
                std::printf("%04x:%s=%s\n", t[2 * i], name, utf8);
        }
    }
    icon(argv[1], argc == 3 ? argv[2] : nullptr);
    return 0;
}
