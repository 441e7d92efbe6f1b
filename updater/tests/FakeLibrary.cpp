// A library that the updater's tests leave behind: a program that needs it
// cannot start where it is missing.
extern "C" int updater_fake_library_answer()
{
    return 42;
}
