#ifndef _included_text_writer_h
#define _included_text_writer_h

#include <cstdio>

#include "misc/debug_utils.h"

// Writes a text file, optionally in the scrambled form that TextReader
// recognises and undoes.
//
// A file that cannot be created is not fatal (the game may run from a
// read-only folder): the failure is logged, IsOpen answers false and every
// printf is ignored. Callers that must know whether the text reached the
// disk (a write to a temporary file followed by a rename) ask Close.
class TextFileWriter
{
public:
    TextFileWriter(const char *fileName, bool scrambled);
    ~TextFileWriter();

    bool IsOpen() const { return m_file != nullptr; }

    void printf(const char *format, ...) KORVEX_PRINTF(2, 3);

    // Closes the file. True when it was created and every write and the
    // close itself succeeded. Later printf calls are ignored.
    bool Close();

    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;

private:
    FILE *m_file;
    bool m_scrambled;
    bool m_failed;
    int m_scrambleIndex;
};

#endif
