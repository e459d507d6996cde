#pragma once
// The texts of the two diagnostic reports: "&Info" (messages, the active palette's window,
// the last render's statistics) and "&Cur object" (a dump of the current picture).

#include <cstdint>
#include <string>

namespace zel {

struct Picture;

struct InfoReportInput {
    std::string messages;          // the pending message list
    const Picture* active = nullptr;
    int32_t lastMinCount = 0;
    int32_t lastMaxCount = 0;
    int32_t renderTime = 0;        // milliseconds
    uint32_t globalFlags = 0;
    uint32_t internalErrors = 0;
    // Diagnostic slots that nothing else writes.
    int32_t diagInt = 0;
    double diagReal = 0.0;
    std::string diagText;
};

// Appends the window block: the four bounds, then the centre and half extent of each axis.
void AppendWindowInfo(std::string& text, const Picture& picture);

std::string BuildInfoReport(const InfoReportInput& input);

// `current` is the document's current picture at `index`, or null (index -1) for none.
std::string BuildCurObjectReport(const Picture* current, int32_t index, const Picture& active);

}  // namespace zel
