#include "app/app.h"
#include "app/help.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "fileio/commands.h"
#include "fileio/loader.h"
#include "fileio/recovery.h"
#include "files/console_note.h"
#include "files/printed_name.h"
#include "files/replace.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/console_modes.h"
#include "platform/platform.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char* const outOfMemory = "116:Not enough memory\n";
constexpr int outOfMemoryStatus = 116;

// The window's close button leaves the way F10 does.
void closeWindow() {
    if (editorState.mousePresent) mouseHide();
    cmdEnd();
    // Kept open by the answer: the pointer as it was.
    if (editorState.mousePresent && editorState.pointerShown) mouseShow();
}

// SIGTERM, SIGHUP or SIGINT, handed over by the main loop or a wait. A converter that was
// running has been ended by its wait; its folder goes, then unsaved work is written where it
// can be found again.
void keepUnsavedWork() {
    if (editorState.fileOpen && fontSetModified()) {
        const RecoveryCopy copy = writeRecoveryCopy();
        for (const std::string& folder : copy.passedOver)
            std::fprintf(stderr, "vorla: not used for the copy: %s\n", printedName(folder).c_str());
        const std::string path = printedName(copy.path);
        if (!copy.written)
            std::fprintf(stderr, "vorla: unsaved changes could not be written to %s\n",
                         path.c_str());
        else if (copy.beside)
            std::fprintf(stderr,
                         "vorla: unsaved changes written beside the file, to %s, since no "
                         "state folder is the user's alone\n",
                         path.c_str());
        else
            std::fprintf(stderr, "vorla: unsaved changes written to %s\n", path.c_str());
    }
}

void endBySignalKeepingWork(int signal) {
    removeConverterFolder();
    keepUnsavedWork();
    endBySignal(signal);
}

// Should the editor be killed, vorla --restore-console finds the console's modes noted; given
// back any other way, the console needs no note.
void noteConsole() {
    const ConsoleModes* modes = consoleModesTaken();
    std::string why;
    if (!modes) return;
    setConsoleGivenBack(forgetConsoleNote);
    if (noteConsoleModes(*modes, why)) return;
    if (const char* debug = std::getenv("VORLA_DEBUG"); debug && *debug)
        std::fprintf(stderr, "vorla: console: no note of its modes: %s\n",
                     printedName(why).c_str());
}

} // namespace

int vorlaMain(int argc, char** argv) {
    // The desktop's text (the keyboard's input method, the window's title) goes by the
    // character set the environment names.
    std::setlocale(LC_CTYPE, "");
    ignoreFileSizeSignal();
    setEndSignalHandler(endBySignalKeepingWork);
    installCommands();
    clearFontSet();
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        consoleWrite(usageText().c_str());
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--restore-console") == 0)
        return restoreConsole(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        consoleWrite(versionText);
        consoleWrite("\n");
        consoleWrite((backendChoiceText() + "\n").c_str());
        return 0;
    }
    if (argc > 1) {
        // A name that fits nowhere is refused whole: cutting it would name another file.
        if (std::strlen(argv[1]) >= sizeof fileName) {
            lastError = 100;
            std::snprintf(message, sizeof message, "100:No valid file at this path\n");
            std::snprintf(messageReason, sizeof messageReason, "%s", nameTooLong);
        } else {
            std::snprintf(fileName, sizeof fileName, "%s", argv[1]);
            lastError = openFontSet(loadFontFile);
            fileNamed = lastError == 0 && loadedWritesBack();
        }
        if (lastError != 0) {
            // Standard output has the message and the blank line after it, which scripts read;
            // the reason goes beside it.
            consoleWrite(message);
            consoleWrite("\n");
            if (messageReason[0])
                std::fprintf(stderr, "vorla: %s\n", printedName(messageReason).c_str());
            return lastError;
        }
        if (loadMissingBytes > 0)
            std::fprintf(stderr, "vorla: %s",
                         missingBytesNotice(printedName(fileName).c_str()).c_str());
    } else {
        editorState.fileOpen = 0;
    }

    if (!setVideoMode(videoGraphics)) {
        consoleWrite("400:Cannot enter graphic mode\n");
        if (const std::string why = graphicsRefusal(); !why.empty())
            std::fprintf(stderr, "vorla: %s\n", why.c_str());
        return 400;
    }
    setCloseHandler(closeWindow);
    noteConsole();

    redrawScreen();
    showWindowTitle();
    editorState.mousePresent = mouseReset();
    if (editorState.mousePresent) mouseShow();
    try {
        runEditor();
    } catch (const std::bad_alloc&) {
        // What a key asked for found no memory: the work is kept as at a signal.
        removeConverterFolder();
        keepUnsavedWork();
        setVideoMode(videoRestore);
        consoleWrite(outOfMemory);
        programExit(outOfMemoryStatus);
    }
}

void cmdEnd() {
    if (!mayDropFontSet()) return;
    drawCommandLabel("end");
    if (editorState.mousePresent) mouseReset();
    dropFontSet();
    setVideoMode(videoRestore);
    programExit(0);
}
