/*
 * Words the question asked before a new Start ends a going run, with one of two middle sentences
 * depending on whether records are on.
 */
#include "app/StartQuestion.h"

#include "common/ByteSize.h"

namespace ecosim {

Question StartAgainQuestion(const RunningRun& run) {
    std::string text = "A run is going on, at main tick " + std::to_string(run.tick) + ". ";
    if (run.recordsOn) {
        text += "Starting again ends it and deletes its records: " + std::to_string(run.files) +
                (run.files == 1 ? " file, " : " files, ") + ByteSizeText(run.bytes) + " in " +
                run.folder + ", and its tables in Run_Tables.";
    } else {
        text += "Starting again ends it; its records are off, so nothing is deleted.";
    }
    text += " Its objects stay in the new world; Stop Ecosystem first for an empty one.";
    return {text, "Start a New Run?", "&Start Again", "&Keep the Run"};
}

}  // namespace ecosim
