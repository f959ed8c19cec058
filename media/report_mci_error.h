#pragma once
// Failed commands of the CD device go to the debug log (standard error): the text of the result
// code, or "Unknown m_Error!" when it has none.

void ReportMciError(int code);
