// Stand-in for the display filters' abbreviation index until src/dfilter provides it; delete this
// file when dfilter_setup and dfilter_teardown exist there.
void dfilter_setup()
{
}

void dfilter_teardown()
{
}
