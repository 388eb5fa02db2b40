#pragma once
#include "widgets/Prompt.h"

// Message boxes answered at once with OK, so that no window of a benchmark stops on one;
// the prompt service while this lives.
class SilentPrompts : public QtPromptService {
public:
    SilentPrompts() { setPrompts(this); }
    ~SilentPrompts() override { setPrompts(nullptr); }
    SilentPrompts(const SilentPrompts &) = delete;
    SilentPrompts &operator=(const SilentPrompts &) = delete;

    PromptAnswer message(const QString &, const QString &, PromptIcon, PromptButtons) override
    {
        return PromptAnswer::Ok;
    }
};
