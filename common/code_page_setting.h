#pragma once
// The ANSI code page of test and result files is a per-user setting: value "CodePage" of section
// "Language" of the shared settings store. Each program applies it once at start.
namespace qd {

// Switches the code page to the stored one; without a valid one (absent, not a number, not a
// supported single-byte code page) the code page stays as it is (1251 by default). Returns the
// code page in use.
int applyCodePageSetting();

} // namespace qd
