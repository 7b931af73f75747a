// String and path helpers of the DGN library on zero-ended single-byte (Windows-1252) texts.
#pragma once

namespace dgn {

constexpr int MaxPathLength = 260; // buffers of GetProgramFileName and GetFullFileName

void ToUnicode(unsigned short *out, const char *text, int count);
void FromUnicode(char *out, const unsigned short *text, int count);
char *FindNameInPath(char *path);
char *TruncateToPath(char *path);
char *FindFileType(char *path);
char *FindEndOfString(char *text);
bool IsStringEmpty(const char *text);
char *CopyString(char *out, const char *text);
char *AppendString(char *out, const char *text);
char *ReplaceNameInPath(char *path, const char *name);
char *GetProgramFileName(char *out);
char *GetFullFileName(char *out, const char *name);
bool Match(const char *pattern, const char *name);

} // namespace dgn
