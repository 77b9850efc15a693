// The one-click driver and its dated bundles.
#pragma once

namespace shell {
class TForm1;
void btn_OneclickClick(TForm1& f);
}  // namespace shell
