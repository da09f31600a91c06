// Switches in the programs that only the tests turn, declared here rather than in the
// programs' own headers.
#pragma once

// Off, replaceFile writes under a hidden temporary name as on file systems without unnamed
// files (files/replace.cpp); on again at every test's reset.
extern bool replaceUsesUnnamedFile;
