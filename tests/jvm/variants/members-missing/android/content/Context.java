package android.content;

/** A context without getPackageName. */
public class Context {}
