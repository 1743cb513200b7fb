// Gives the resource library an object of its own; the files themselves are compiled in
// by qt_add_resources and are found under ":/assets/...".
namespace zirk {
void assets_anchor() {}
}  // namespace zirk
