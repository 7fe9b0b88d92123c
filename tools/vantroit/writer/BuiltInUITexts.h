// The English UI text table vantroit puts into a package whose project names no ui_texts: the
// demo's table (examples/demo/ui-en.txt), built in. UTF-8, one line per UI text.
#pragma once

namespace vantroit {

const char* BuiltInUITexts();

}  // namespace vantroit
