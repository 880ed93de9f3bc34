#pragma once
#include <string>

// Small whole tracker modules, written byte by byte: one short pattern that
// starts a looped square-wave sample at speed 1, so that each plays for a
// fraction of a second. Every byte is needed: cutting any of them off leaves
// a file whose headers point past its end.
namespace TalvoTest {

/// A four-channel MOD ("M.K.") of one pattern broken after `rows` rows
/// (20 ms each); its sample data comes last.
std::string MakeMod(int rows = 8);
/// An XM of one 8-row pattern and one instrument with one sample.
std::string MakeXm();
/// An S3M of one instrument and one pattern broken after 8 rows.
std::string MakeS3m();
/// An IT of one sample and one 8-row pattern.
std::string MakeIt();

} // namespace TalvoTest
