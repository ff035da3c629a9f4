#include "script_call.h"

#include "foundation/exception.h"
#include "foundation/unique.h"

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

namespace {

// A stack entry the installer does not hold yet: freed unless linked.
struct StackEntryTraits {
    using type = StackEntry*;
    static type invalid() noexcept { return nullptr; }
    static void close(type entry) noexcept { ::GlobalFree(entry); }
};
using OwnedEntry = kmx::Unique<StackEntryTraits>;

// A new entry holding `text` (cut to the string size; the caller checks `fits`). Raises
// Win32Exception 8 when no memory is left.
OwnedEntry entryOf(const ScriptString& text, std::size_t size) {
    OwnedEntry entry(static_cast<StackEntry*>(
        ::GlobalAlloc(GPTR, sizeof(StackEntry) + size * sizeof(ScriptChar))));
    if (!entry) KMX_THROW(kmx::Win32Exception, "no memory for a stack entry", ERROR_NOT_ENOUGH_MEMORY);
    const std::size_t length = text.size() < size ? text.size() : size - 1;
    text.copy(entry.get()->text, length);
    entry.get()->text[length] = 0;
    return entry;
}

ScriptString numberText(int number) {
    const std::string digits = std::to_string(number);
    return ScriptString(digits.begin(), digits.end());
}

}  // namespace

void ScriptCall::link(StackEntry* entry) {
    entry->next = *stackTop_;
    *stackTop_ = entry;
}

void ScriptCall::push(const ScriptString& text) {
    if (!stackTop_ || stringSize_ < 1) return;
    link(entryOf(text, static_cast<std::size_t>(stringSize_)).take());
}

void ScriptCall::pushNumber(int number) {
    push(numberText(number));
}

void ScriptCall::pushAnswer(int code, const ScriptString* output) {
    if (!stackTop_ || stringSize_ < 1) return;
    const std::size_t size = static_cast<std::size_t>(stringSize_);
    OwnedEntry under = output ? entryOf(*output, size) : OwnedEntry();
    OwnedEntry top = entryOf(numberText(code), size);
    if (under) link(under.take());
    link(top.take());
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
