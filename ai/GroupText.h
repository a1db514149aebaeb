#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The text syntax shared by the property file and the behaviour files: parenthesised groups
// of blank- or tab-separated tokens; text outside groups is a comment.

// Longest group text and token the files may hold; longer ones make the file bad.
constexpr size_t kGroupTextMax = 2047;
constexpr size_t kGroupTokenMax = 1023;

// Appends the blank- or tab-separated tokens of text to tokens, in order.
void SplitTokens(const char* text, std::vector<std::string>* tokens);

// Reads the group that starts at the first "(" of text into tokens (carriage returns and line
// feeds dropped; the group ends at the first ")" or at the end of the text). Returns the text
// position after the group, or null when no "(" follows. tooLong is set when the group text or
// one of its tokens is longer than the limits above (the tokens are then incomplete).
const char* ReadGroup(const char* text, std::vector<std::string>* tokens, bool* tooLong);

// Reads a whole group file through the file table and hands its groups in order to handle, up
// to the first empty group. 1 when every group was handled; 0 when the file cannot be opened;
// -1 at a group that is too long (the reading stops there). caller names the reader in the log
// lines.
using GroupHandler = std::function<void(const std::vector<std::string>& tokens)>;
int ReadGroupFile(const char* path, const char* caller, const GroupHandler& handle);

// A number token read as the C library's atoi and atof read one, which the files were written
// for: its leading decimal number, the rest of the token ignored, 0 when it begins with none. A
// number past the type's range stops at its ends. Only decimal spellings count: a hexadecimal,
// infinity or NaN spelling reads as the digits before its letters.
int32_t TokenInt(const std::string& token);
float TokenReal(const std::string& token);
