#pragma once

#include <array>

// Characters code page 932 has no place for, which the system's conversion
// on Linux (glibc's iconv) writes as the character they look like, and the
// Windows conversion therefore writes so too. A reader cannot tell most of
// them from what was typed, so they count as kept; ¥ and ‾, which come back
// as a backslash and a tilde, count as lost.
struct Cp932LookAlike {
    char16_t typed;
    char16_t written;
    bool kept;
};

inline constexpr std::array<Cp932LookAlike, 8> Cp932LookAlikes{{
    {u'¥', u'\\', false},
    {u'‾', u'~', false},
    {u'〜', u'～', true},
    {u'‖', u'∥', true},
    {u'−', u'－', true},
    {u'¢', u'￠', true},
    {u'£', u'￡', true},
    {u'¬', u'￢', true},
}};
