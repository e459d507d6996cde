// Feeds arbitrary text to the calculator, as typed into the panel. The first byte picks the
// number mode; the rest is the input. Every evaluation must end with a sound state, and the
// panel's steps (typing, the automatic "Accept", a reload) must keep their promises.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "numbers/calculator.h"

namespace {

using zel::fuzz::Check;

// The commands that switch a panel into each number mode.
constexpr std::array<const char*, 5> kModeCommands = {"#=", "#x=", ".=", ".1=", ".2="};

std::vector<zel::CalcLabel> Labels()
{
    return {
        {10, "Offset"}, {-20, "Bottom"}, {30.5, "Middle"}, {40, "Top"}, {128, "Iterations"},
        {4, "Expand"}, {1e300, "X"}, {-1e-300, "Y"}, {3, "Z"}, {-2147483648.0, "Lower_limit"},
        {1e12, "Upper_limit"}, {0, "Store"}, {0, "Value"},
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zel;
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<CalcLabel> labels = Labels();

    // The text typed into a panel: one evaluation, then the automatic "Accept" and a reload.
    std::string kept;
    uint32_t notices = 0;
    CalcPanelModel model(kept, labels, [&](uint32_t code, uint32_t) {
        Check(code == CALC_LABEL_STORED || code == CALC_MODE_CHANGED);
        ++notices;
    });
    model.InputChanged(kModeCommands[data[0] % kModeCommands.size()]);
    Check(notices == 1 && kept.empty());
    notices = 0;
    CalcPanelModel::Effects effects = model.InputChanged(input);
    const CalcEvaluation& e = model.Last();
    Check(e.state == 0 || e.state == 1);
    Check(e.state == 1 ? !e.error : true);
    Check(!e.error ? std::isfinite(e.result) : true);
    Check(e.target >= -1 && e.target < int32_t(labels.size()));
    Check(e.accept != CalcAccept::Enable || (!e.error && (e.target >= 0 || e.request == (e.request & CALC_MODE_MASK))));
    Check(e.request != CALC_REQ_ASSIGN_NOW || e.error || (e.equalsAt < input.size() && input[e.equalsAt] == '='));
    // Longest text: a label's name with its value, then a fixed-point number near 1.8e308.
    Check(e.text.size() < 600);
    Check(model.ResultText() == e.text);
    Check(effects.caret <= kept.size());
    Check(e.modeNow == 0 || (kept.empty() && notices == 1));

    if (effects.postAccept) {
        effects = model.Accept();
        Check(notices == 1 && effects.caret <= kept.size());
        Check(!effects.postAccept);
    }
    if (e.modeNow != 0 || e.request == CALC_REQ_ASSIGN_NOW) {
        effects = model.Reload();
        Check(effects.caret <= kept.size() && !effects.postAccept);
    }
    Check((model.Mode() & ~uint32_t(CALC_MODE_MASK | 1)) == 0);
    return 0;
}
