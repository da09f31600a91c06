#include "fileio/commands.h"

#include "edit/edit.h"
#include "edit/history.h"
#include "fileio/file_names.h"
#include "fileio/loader.h"
#include "fileio/outcome.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>
#include <cstring>

bool askFileName(WordRead& read, std::string& path, const char* title) {
    char typed[nameSize];
    read = promptLine(title, typed, fileNameTab);
    path = expandHome(typed);
    return read == wordWhole && path.size() < nameSize;
}

namespace {

// The file's name changes only once the file is read or written.
void nameTheFile(const char* path) {
    if (path != fileName) std::snprintf(fileName, nameSize, "%s", path);
    fileNamed = true;
}

char refusalTitle[64] = "CPI file not saved";

// The title of the box that shows a save's refusal names the kind it was saving.
void nameTheRefusal(const char* path) {
    const std::string kind = kindOfSave(path).family;
    const bool saysWhat = kind.ends_with(" file") || kind.ends_with(" font");
    std::snprintf(refusalTitle, sizeof refusalTitle, "%s not saved",
                  kind == "FONT file" ? "CPI file" : (kind + (saysWhat ? "" : " file")).c_str());
}

int16_t saveOffering(const std::string& name);

// A file of another kind than the font set's own that cannot hold all of it, or of another kind
// than its name says, is written only once the user agrees. Where the name's kind was not the
// one written, n asks for another name, Tab offering it with the ending of the kind written.
int16_t saveTo(const char* path) {
    nameTheRefusal(path);
    const SavePlan plan = planSave(path);
    if (!plan.bytes.empty() &&
        (!plan.lost.empty() || !plan.blank.empty() || !plan.notKind.empty())) {
        const std::string title = "Saving as " + plan.kindName;
        if (messageBoxOfLines(title.c_str(), lossLines(plan, boxTextColumns), dialogDrop) ==
            answerNo)
            return plan.offered.empty() ? promptEscaped : saveOffering(plan.offered);
    }
    const int16_t result = writePlanned(path, plan);
    // A kind the editor cannot open again (a PNG sheet, Unifont hex) is a copy made on the side:
    // the set keeps its own file's name, and its changes are still to be saved there.
    if (result == 0 && kindOfSave(path).editorOpens) {
        nameTheFile(path);
        markFontSetSaved();
        heldLeftOut.clear(); // the file now named holds all the set holds
    }
    return result;
}

int16_t saveOffering(const std::string& name) {
    offeredFileName = name;
    const int16_t result = savePrompt();
    offeredFileName.clear();
    return result;
}

int16_t saveUnderItsName() { return saveTo(fileName); }

} // namespace

int16_t loadPrompt() {
    WordRead read;
    std::string path;
    const bool fits = askFileName(read, path);
    if (read == wordEscaped) return promptEscaped;
    if (!fits) return toMessage({100, "No valid file at this path\n", nameTooLong}, "");
    // The loader reads the file fileName names; a refused file leaves the name as it was.
    char kept[nameSize];
    std::memcpy(kept, fileName, nameSize);
    std::snprintf(fileName, nameSize, "%s", path.c_str());
    // A font that FreeType reads is drawn at the height (and for the code page) asked.
    if (const FreeTypeFont kind = freeTypeFontAt(fileName); kind != FreeTypeFont::none) {
        char answer[256];
        if (prompt("Font height(8,14,16)", answer) == wordEscaped) {
            std::memcpy(fileName, kept, nameSize);
            return promptEscaped;
        }
        drawnFontChoice.height = wordValue(answer);
        if (kind == FreeTypeFont::scalable) {
            if (prompt("Codepage number", answer) == wordEscaped) {
                std::memcpy(fileName, kept, nameSize);
                drawnFontChoice = {};
                return promptEscaped;
            }
            drawnFontChoice.codepage = wordValue(answer);
        }
    }
    const int16_t result = loadFontFile();
    if (result == 0 && loadedWritesBack())
        nameTheFile(fileName);
    else if (result == 0)
        fileNamed = false; // a save asks for a name: nothing writes this kind back
    else
        std::memcpy(fileName, kept, nameSize);
    return result;
}

int16_t savePrompt() {
    WordRead read;
    std::string path;
    const bool fits = askFileName(read, path);
    if (read == wordEscaped) return promptEscaped;
    if (!fits) {
        nameTheRefusal(path.c_str());
        return toMessage({200, "Cannot create file at this path\n", nameTooLong}, "");
    }
    return saveTo(path.c_str());
}

const char* saveRefusalTitle() { return refusalTitle; }

std::string missingBytesNotice(const char* name) {
    return std::string(name ? name : fileName) +
           " ends early: " + std::to_string(loadMissingBytes) +
           (loadMissingBytes == 1 ? " byte" : " bytes") + " missing, shown blank\n";
}

namespace {

int16_t loadUntilGivenUp() {
    const int16_t result = attemptUntilGivenUp("CPI file not loaded", loadPrompt);
    // A cut-off file loads with the rest blank; saying so keeps it from being saved back
    // unnoticed as a damaged font.
    if (result == 0 && loadMissingBytes > 0)
        messageBox("CPI file ends early", missingBytesNotice().c_str(), dialogAnyKey);
    return result;
}

} // namespace

void cmdLoad() {
    if (!mayDropFontSet()) return;
    drawCommandLabel("load");
    const int16_t result = openFontSet(loadUntilGivenUp);
    if (result != promptEscaped) {
        lastError = result;
        editorState.curCp = 0; // after an abandoned load too, which keeps the height as it was
    }
    redrawScreen();
}

void cmdSave() {
    drawCommandLabel("save");
    const int16_t result = attemptUntilGivenUp(saveRefusalTitle(), savePrompt);
    if (result != promptEscaped) lastError = result;
    redrawScreen();
}

void cmdSaveAtOnce() {
    if (!fileNamed) {
        cmdSave();
        return;
    }
    drawCommandLabel("save");
    // Tried again, it asks for a name: the same one would be refused the same way.
    const int16_t result = attemptUntilGivenUp(saveRefusalTitle(), savePrompt, saveUnderItsName);
    if (result != promptEscaped) lastError = result;
    redrawScreen();
}
