// A stand-in for a new main program built against a library this machine
// lacks: it looks for the library beside itself only, so a copy in another
// folder is refused by the dynamic loader before it runs (exit code 127).
extern "C" int updater_fake_library_answer();

int main()
{
    return updater_fake_library_answer() == 42 ? 0 : 1;
}
