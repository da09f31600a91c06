#include "mode.h"

#include "fileio/loader.h"
#include "files/replace.h"
#include "files/state_folder.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A reader sees the old prepared file or the whole new one.
bool writePrepared(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
    if (replaceFile(path, bytes, why)) return true;
    why = path + ": " + why;
    return false;
}

template <typename T> void append(std::vector<uint8_t>& out, const T& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), p, p + sizeof record);
}

// Code page `cp` of the held font set alone, as a compact font file of the FONT kind.
std::vector<uint8_t> singleCodePageFile(int cp) {
    FFH ffh = *fontSet.ffh;
    FIH fih{1};
    CPEH cpeh = *fontSet.cpeh[cp];
    CPIH cpih = *fontSet.cpih[cp];
    ffh.fihOffset = sizeof(FFH);
    cpeh.nextCpehOffset = 0;
    cpeh.cpihOffset = sizeof(FFH) + sizeof(FIH) + sizeof(CPEH);
    cpih.fontsSize = 0;
    for (int s = 0; s < cpih.numFonts; s++)
        cpih.fontsSize += uint16_t(sizeof(SFH) + 256 * fontSet.sfh[cp][s]->height);
    std::vector<uint8_t> out;
    append(out, ffh);
    append(out, fih);
    append(out, cpeh);
    append(out, cpih);
    for (int s = 0; s < cpih.numFonts; s++) {
        const SFH& sfh = *fontSet.sfh[cp][s];
        append(out, sfh);
        const uint8_t* bitmap = bitmapOf(cp, sfh.height);
        out.insert(out.end(), bitmap, bitmap + 256 * sfh.height);
    }
    return out;
}

// The loader's text without its number and line end: "No valid file at this path".
std::string loaderReason() {
    std::string text = message;
    size_t colon = text.find(':');
    if (colon != std::string::npos && colon <= 3) text.erase(0, colon + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Loads `path` into the empty font set; false with the reason when it cannot be.
bool loadFile(const std::string& path, std::string& why) {
    if (path.size() >= sizeof fileName) {
        why = path + ": name too long";
        return false;
    }
    clearFontSet();
    std::strcpy(fileName, path.c_str());
    if (loadFontFile() != 0) {
        why = path + ": " + loaderReason();
        return false;
    }
    return true;
}

int findCodePage(uint16_t codepage) {
    for (int i = 0; i < fontSet.fih->numCodepages; i++)
        if (fontSet.cpeh[i]->codepage == codepage) return i;
    return -1;
}

std::string fontList(int cp) {
    std::string list;
    const int n = fontSet.cpih[cp]->numFonts;
    for (int s = 0; s < n; s++) {
        if (s > 0) list += s == n - 1 ? " and " : ", ";
        list += "8x" + std::to_string(fontSet.sfh[cp][s]->height);
    }
    return list;
}

} // namespace

std::string preparedDir() {
    const std::string state = stateFolder();
    return state.empty() ? "" : state + "/prepared";
}

std::string preparedPath(uint16_t codepage) {
    std::string dir = preparedDir();
    return dir.empty() ? "" : dir + "/" + std::to_string(codepage) + ".cpi";
}

int prepareCodePage(uint16_t codepage, const std::string& file, std::string& line) {
    const std::string cp = std::to_string(codepage);
    std::string why;
    if (!loadFile(file, why)) {
        line = "vorla-mode: code page " + cp + " not prepared: " + why;
        return 1;
    }
    int status = 1;
    const int index = findCodePage(codepage);
    const std::string dir = preparedDir();
    if (index < 0) {
        std::string held;
        for (int i = 0; i < fontSet.fih->numCodepages; i++)
            held += (i ? ", " : "") + std::to_string(fontSet.cpeh[i]->codepage);
        line = "vorla-mode: code page " + cp + " not prepared: " + file + " holds only " + held;
    } else if (dir.empty()) {
        line = "vorla-mode: code page " + cp + " not prepared: no home folder for the state";
    } else if (!makePrivateFolders(dir, why) ||
               !writePrepared(preparedPath(codepage), singleCodePageFile(index), why)) {
        line = "vorla-mode: code page " + cp + " not prepared: " + why;
    } else {
        line =
            "vorla-mode: code page " + cp + " prepared from " + file + ": fonts " + fontList(index);
        status = 0;
    }
    freeFontSet(6, 0, 0);
    return status;
}

bool readPrepared(uint16_t codepage, std::vector<PreparedFont>& fonts, std::string& why) {
    fonts.clear();
    const std::string path = preparedPath(codepage);
    if (path.empty()) {
        why = "no home folder for the state";
        return false;
    }
    if (access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
        why = "code page " + std::to_string(codepage) + " has not been prepared";
        return false;
    }
    if (!loadFile(path, why)) return false;
    const int index = findCodePage(codepage);
    if (index < 0) {
        why = path + ": holds another code page";
    } else {
        for (int s = 0; s < fontSet.cpih[index]->numFonts; s++) {
            const int h = fontSet.sfh[index][s]->height;
            const uint8_t* bitmap = bitmapOf(index, h);
            fonts.push_back({h, std::vector<uint8_t>(bitmap, bitmap + 256 * h)});
        }
    }
    freeFontSet(6, 0, 0);
    return index >= 0;
}
