#include "script_call.h"

#include "foundation/exception.h"

namespace kmxnsis {

bool ScriptCall::pop(ScriptString& text) {
    if (!stackTop_ || !*stackTop_) return false;
    StackEntry* top = *stackTop_;
    *stackTop_ = top->next;
    // The entry holds at most string size characters; its terminator is not trusted.
    std::size_t length = 0;
    while (length + 1 < static_cast<std::size_t>(stringSize_) && top->text[length] != 0) ++length;
    text.assign(top->text, length);
    ::GlobalFree(top);
    return true;
}

void ScriptCall::push(const ScriptString& text) {
    if (!stackTop_ || stringSize_ < 1) return;
    const std::size_t size = static_cast<std::size_t>(stringSize_);
    auto* entry = static_cast<StackEntry*>(
        ::GlobalAlloc(GPTR, sizeof(StackEntry) + size * sizeof(ScriptChar)));
    if (!entry) KMX_THROW(kmx::Win32Exception, "no memory for a stack entry", ERROR_NOT_ENOUGH_MEMORY);
    const std::size_t length = text.size() < size ? text.size() : size - 1;
    text.copy(entry->text, length);
    entry->text[length] = 0;
    entry->next = *stackTop_;
    *stackTop_ = entry;
}

void ScriptCall::pushNumber(int number) {
    const std::string digits = std::to_string(number);
    push(ScriptString(digits.begin(), digits.end()));
}

bool ScriptCall::fits(const ScriptString& text) const {
    return text.size() + 1 <= static_cast<std::size_t>(stringSize_);
}

bool ScriptCall::mayHaveBeenCut(const ScriptString& text) const {
    return text.size() + 1 >= static_cast<std::size_t>(stringSize_);
}

void ScriptCall::setErrorFlag() {
    if (extra_ && extra_->execFlags) extra_->execFlags->execError = 1;
}

}  // namespace kmxnsis
