// Writer of the native survey document (version 14).
#pragma once

// Writes the whole survey into the file open for writing under RefNum; the
// caller has cleared uscita, opened the file and closes it afterwards.
// Redraws the status line first.
void scrividati();
