/*
 * Implements both HelpEngine entry points by recording the help file's name and the context ID in
 * a Transcript, ignoring the window handle and the other arguments.
 */
#pragma once

#include <QFileInfo>
#include <QString>
#include <string>

#include "Transcript.h"
#include "services/HelpEngine.h"

namespace quorbel {

// Writes each help opening into the transcript instead of showing a viewer.
class TranscriptHelpEngine : public HelpEngine {
  public:
    explicit TranscriptHelpEngine(Transcript& transcript) : transcript_(transcript) {}
    int32_t htmlHelp(void*, const std::string& helpFile, int32_t, int32_t contextId) override {
        return record(helpFile, contextId);
    }
    int32_t classicHelp(void*, const std::string& helpFile, const std::string&,
                        int32_t contextId) override {
        return record(helpFile, contextId);
    }

  private:
    int32_t record(const std::string& helpFile, int32_t contextId) {
        // Only the file name is kept, so the entry does not depend on the folder the help file
        // lies in.
        transcript_.addHelp(QFileInfo(QString::fromStdString(helpFile)).fileName().toStdString(),
                            contextId);
        // Both calls report 1 to their caller, whatever was asked.
        return 1;
    }
    // Held by reference, so the Transcript must outlive this engine.
    Transcript& transcript_;
};

}  // namespace quorbel
