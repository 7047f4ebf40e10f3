#pragma once

#include <string>

class TProgress;
class TRegisterPrinter;

// Writes the pages to a PDF file at `path`, whole or not at all: a failure or a cancel leaves
// whatever was there before.
void WritePdf(const std::string& path, TRegisterPrinter& pages, TProgress& progress);
