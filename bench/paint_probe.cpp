// The least a window can do: an FLTK window of the viewer's size, filled with one colour and
// named "paint-probe". paint_bench times its first paint as the floor for the viewer's.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

int main() {
    Fl_Window window(400, 238, "paint-probe");
    Fl_Box fill(0, 0, 400, 238);
    fill.box(FL_FLAT_BOX);
    fill.color(fl_rgb_color(0x12, 0x9a, 0x34));
    window.end();
    window.show();
    return Fl::run();
}
