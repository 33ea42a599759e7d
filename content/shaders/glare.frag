// A glare that always shows (the far sprite): the texture times the colour, added to what lies behind.
void main() { gl_FragColor = main_albedo(); }
