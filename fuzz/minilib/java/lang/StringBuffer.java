package java.lang;

public final class StringBuffer {
    public StringBuffer() {}
    public StringBuffer(String s) {}
    public String toString() { return null; }
    public StringBuffer append(String s) { return this; }
    public StringBuffer append(Object o) { return this; }
    public StringBuffer append(boolean b) { return this; }
    public StringBuffer append(char c) { return this; }
    public StringBuffer append(int i) { return this; }
    public StringBuffer append(long l) { return this; }
    public StringBuffer append(float f) { return this; }
    public StringBuffer append(double d) { return this; }
    public StringBuffer append(char[] c) { return this; }
}
